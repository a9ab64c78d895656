#pragma once

// A window of this application, as the platform knows it: its window number.

#include <cstdint>

namespace quorvane::platform {

struct WindowRef {
    std::uint64_t id = 0;
    friend bool operator==(const WindowRef&, const WindowRef&) = default;
};

}  // namespace quorvane::platform
