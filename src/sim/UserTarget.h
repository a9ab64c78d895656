#pragma once

// What the simulated user points at: a point of the desktop (global, top-left origin), or
// something on screen by name, as DesktopUser looks names up, optionally only among the views
// inside a scope; at the centre of the part of it that shows or just inside one of that part's
// edges, and moved from there by an offset.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/Geometry.h"

namespace quorvane::sim {

struct UserTarget {
    // Where on what the name finds: its centre, or 1 point inside the middle of an edge.
    enum class Anchor { center, left, right, top, bottom };

    UserTarget() = default;
    // Implicit, so that a point or a name can stand where a target is wanted.
    UserTarget(Point at) : point(at) {}
    UserTarget(std::string named) : name(std::move(named)) {}
    UserTarget(std::string_view named) : name(named) {}
    UserTarget(const char* named) : name(named) {}

    std::optional<Point> point;
    std::string name;
    // The accessibility identifier of a view or window of this application: only views inside
    // it count.
    std::optional<std::string> scope;
    Anchor anchor = Anchor::center;
    // Added to the anchor's point, in points (x to the right, y down).
    Point offset{};
};

}  // namespace quorvane::sim
