#pragma once

// The platform's displays.
//
// Frames are in window-system coordinates: origin at the bottom-left corner of the primary
// display, y growing upwards. The first screen of the list is the primary display. Thread-safe;
// the change notification is delivered on the main run loop.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/Subscription.h"

namespace quorvane::platform {

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct Screen {
    std::uint32_t displayID = 0;
    std::string localizedName;
    Rect frame;
    // The frame less the menu bar (and the Dock).
    Rect visibleFrame;
    // The parts of the menu bar left and right of a camera housing, on displays that have one.
    std::optional<Rect> auxiliaryTopLeftArea;
    std::optional<Rect> auxiliaryTopRightArea;
    // The top inset is the height of the menu bar strip below a camera housing.
    EdgeInsets safeAreaInsets;

    friend bool operator==(const Screen&, const Screen&) = default;
};

class Screens {
  public:
    virtual ~Screens() = default;

    virtual std::vector<Screen> screens() = 0;
    // Called when displays are added, removed or rearranged.
    virtual Subscription observeChanges(std::function<void()> observer) = 0;
};

}  // namespace quorvane::platform
