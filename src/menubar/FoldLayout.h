#pragma once

// The geometry of folding: how long the boundary (and, from 27.0.0 on, the spacers) must be so
// that the system has no room left on the menu bar for the items left of the boundary, and
// whether the boundary sits on the wrong side of the toggle for that. Pure functions of the
// screens and of window frames in window-system coordinates (bottom-left origin).

#include <optional>
#include <vector>

#include "base/Geometry.h"
#include "platform/Screens.h"

namespace quorvane {

// Spacers carry the folding length from 27.0.0 on; before, the boundary alone does.
enum class FoldStyle { spacers, boundaryOnly };

// What the lengths depend on besides the screens.
struct FoldState {
    // Not folded, or folded while the shelf shows the hidden section for a moment.
    bool open = true;
    bool manualDivider = false;
    bool arranging = false;
};

// The status item windows the lengths look at; none for an item that has no window.
struct FoldWindows {
    std::optional<Rect> toggle;
    std::vector<std::optional<Rect>> spacers;  // in the order of the spacer items
};

struct ItemLengths {
    double boundary = 0;
    std::vector<double> spacers;  // one per spacer window given
    friend bool operator==(const ItemLengths&, const ItemLengths&) = default;
};

struct FoldLayout {
    // The length each folding item takes, and how many spacers besides the boundary carry it.
    double length = 0;
    int extraCount = 0;

    // Long enough to fill most of the narrowest stretch of menu bar that holds status items,
    // and enough spacers to cover the widest one together with the boundary.
    static FoldLayout foldLayout(const std::vector<platform::Screen>& screens);

    static ItemLengths itemLengths(FoldStyle style, const FoldState& state,
                                   const std::vector<platform::Screen>& screens,
                                   const FoldWindows& windows);

    // True when both windows are on the screen that holds the toggle and the boundary sits
    // right of the toggle: folding would then hide the visible items instead.
    static bool boundaryRightOfToggle(const std::optional<Rect>& boundary,
                                      const std::optional<Rect>& toggle,
                                      const std::vector<platform::Screen>& screens);

    friend bool operator==(const FoldLayout&, const FoldLayout&) = default;
};

}  // namespace quorvane
