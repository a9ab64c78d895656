#pragma once

// One window as the window server keeps it: a plain window of an application, or the popup an
// extra opened.

#include <cstdint>
#include <string>

#include "base/Geometry.h"

namespace quorvane::sim {

struct WindowState {
    std::uint32_t number = 0;
    std::int32_t pid = 0;
    std::int32_t layer = 0;
    Rect bounds;  // global, top-left origin
    std::string title;
    std::uint64_t element = 0;
    std::uint64_t popupOf = 0;  // the status item whose popup it is
    std::uint64_t sequence = 0;

    bool isPopup() const { return popupOf != 0; }
};

}  // namespace quorvane::sim
