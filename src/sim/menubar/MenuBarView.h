#pragma once

// One display's menu bar as it looks now, for inspection and text renderings.

#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "sim/menubar/MenuBarLayout.h"
#include "sim/menubar/PlacedItem.h"

namespace quorvane::sim {

struct MenuBarView {
    int screen = 0;
    std::string name;
    Rect frame;
    double height = 0;
    std::optional<Rect> cameraHousing;
    std::vector<MenuTitle> menus;  // the frontmost application's, left to right
    bool holdsStatusItems = false;
    std::vector<PlacedItem> items;      // shown, left to right
    std::vector<PlacedItem> offScreen;  // pushed off, left to right
};

}  // namespace quorvane::sim
