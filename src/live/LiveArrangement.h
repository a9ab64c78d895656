#pragma once

// Where the live windows go on the real screen: one window per simulated display, placed as the
// displays are arranged (the leftmost and topmost edge of them all at the screen's corner), all
// at one scale so that the pointer crosses from one to the next where the displays meet. The
// scale is 1, or less when the arrangement is larger than the real screen.

#include <span>
#include <vector>

#include "base/Geometry.h"

namespace quorvane::live {

struct WindowPlacement {
    // The simulated display's global frame, in points.
    Rect display;
    // The window's place and size on the real screen, in pixels.
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
};

struct LiveArrangement {
    // Pixels of the window per point of the display.
    double scale = 1;
    std::vector<WindowPlacement> windows;

    // `displays` in the desktop's order, the primary first; `screen`: the real screen's size.
    static LiveArrangement of(std::span<const Rect> displays, Size screen);
};

}  // namespace quorvane::live
