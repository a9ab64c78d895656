#pragma once

// What lies at a point, as the system-wide hit test sees it.

#include <cstdint>
#include <optional>

namespace quorvane::sim {

struct HitTarget {
    enum class Kind { nothing, window, statusItem, innerElement, applicationMenu, menuBar };
    Kind kind = Kind::nothing;
    std::int32_t processIdentifier = 0;
    std::uint64_t element = 0;
    std::uint64_t statusItem = 0;
    std::uint32_t window = 0;
    // On this application's menu titles: which one (0 is the Apple menu).
    std::optional<int> ownMenu;
};

}  // namespace quorvane::sim
