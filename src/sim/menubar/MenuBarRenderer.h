#pragma once

// Text renderings of the simulated menu bars, one line per display: the frontmost
// application's menus, blank space, the camera housing, the status items from left to right
// (extras in brackets, this application's own in braces, by title or symbol name), and what was
// pushed off the display.

#include <string>
#include <vector>

#include "sim/menubar/MenuBarView.h"

namespace quorvane::sim {

class MenuBarRenderer {
  public:
    static std::string render(const std::vector<MenuBarView>& bars);
    static std::string renderLine(const MenuBarView& bar);
    // An item's label as its line shows it (inside the brackets or braces): one line per
    // display, so line breaks become spaces.
    static std::string lineLabel(const PlacedItem& item);
};

}  // namespace quorvane::sim
