#pragma once

// What the simulated user points at: a point of the desktop (global, top-left origin), or
// something on screen by name, as DesktopUser looks names up.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/Geometry.h"

namespace quorvane::sim {

struct UserTarget {
    UserTarget() = default;
    // Implicit, so that a point or a name can stand where a target is wanted.
    UserTarget(Point at) : point(at) {}
    UserTarget(std::string named) : name(std::move(named)) {}
    UserTarget(std::string_view named) : name(named) {}
    UserTarget(const char* named) : name(named) {}

    std::optional<Point> point;
    std::string name;
};

}  // namespace quorvane::sim
