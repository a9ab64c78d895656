/*
 * Takes the union of the display frames for the common origin and scale, then shifts, scales and
 * rounds each frame into its window placement. An empty list yields no windows and leaves the
 * scale at 1.
 */
#include "live/LiveArrangement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane::live {
namespace {

Rect boundsOf(std::span<const Rect> displays) {
    double left = std::numeric_limits<double>::infinity();
    double top = left;
    double right = -left;
    double bottom = -left;
    for (const Rect& display : displays) {
        left = std::min(left, display.minX());
        top = std::min(top, display.minY());
        right = std::max(right, display.maxX());
        bottom = std::max(bottom, display.maxY());
    }
    return displays.empty() ? Rect{} : Rect{left, top, right - left, bottom - top};
}

int pixels(double points) {
    return static_cast<int>(std::floor(points + 1e-9));
}

}  // namespace

LiveArrangement LiveArrangement::of(std::span<const Rect> displays, Size screen) {
    LiveArrangement arrangement;
    const Rect bounds = boundsOf(displays);
    if (bounds.width > 0 && bounds.height > 0) {
        // The tighter axis decides: bounds of 3000 by 1000 on a 1500 by 1000 screen give min(1,
        // 0.5, 1) = 0.5.
        arrangement.scale =
            std::min({1.0, screen.width / bounds.width, screen.height / bounds.height});
    }
    const double scale = arrangement.scale;
    for (const Rect& display : displays) {
        WindowPlacement placement;
        placement.display = display;
        placement.x = pixels((display.minX() - bounds.x) * scale);
        placement.y = pixels((display.minY() - bounds.y) * scale);
        placement.width = std::max(1, pixels(std::abs(display.width) * scale));
        placement.height = std::max(1, pixels(std::abs(display.height) * scale));
        arrangement.windows.push_back(placement);
    }
    return arrangement;
}

}  // namespace quorvane::live
