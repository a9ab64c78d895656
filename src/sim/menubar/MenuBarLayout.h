#pragma once

// The menu bar layout engine: where the status items of a menu bar go, from their widths, the
// order the system keeps and the display. Pure functions of plain values; the menu bar feeds
// them and keeps their results.
//
// Order, right to left: from 27.0.0 on, the position table's weights in the table's direction
// (descending: the smallest weight sits rightmost); before, the kept order of keys. Items whose
// key the order does not hold sit at the left end, in the order given.
//
// Placement: from the display's right edge leftwards, each item as wide as its window, while it
// ends right of both the camera housing and the frontmost application's menus. From the first
// item that does not fit on, everything is placed off the displays, left of the leftmost one,
// in the same order: never inside another display.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "sim/menubar/WeightOrder.h"

namespace quorvane::sim {

using Weights = std::map<std::string, double, std::less<>>;

struct LayoutItem {
    std::uint64_t id = 0;
    std::string key;
    double width = 0;
};

// A menu title of the frontmost application on one display's menu bar.
struct MenuTitle {
    std::string title;
    Rect frame;
    // This application's menu, open under its title.
    bool open = false;
};

// The menu bar that holds the status items.
struct BarGeometry {
    Rect display;  // its display's frame
    double stripHeight = 0;
    double thickness = 0;  // the status bar's: the height of every item
    std::optional<Rect> cameraHousing;
    double menusEnd = 0;     // where the frontmost application's menus end
    double desktopLeft = 0;  // the left edge of the leftmost display
};

struct Placement {
    std::uint64_t id = 0;
    Rect frame;
    bool onScreen = false;
};

class MenuBarLayout {
  public:
    MenuBarLayout() = delete;

    // The items right to left as the weights order them.
    static std::vector<LayoutItem> byWeights(std::vector<LayoutItem> items, const Weights& weights,
                                             WeightOrder order);
    // The items right to left as the kept order (left to right) has them.
    static std::vector<LayoutItem> byKeptOrder(std::vector<LayoutItem> items,
                                               const std::vector<std::string>& leftToRight);
    // Weights for the `keys` the table lacks, given in the order they join: each at the left
    // end, left of the one before, on the next whole number past the table's outermost weight.
    static Weights joiningWeights(const Weights& weights, const std::vector<std::string>& keys,
                                  WeightOrder order);

    static std::vector<Placement> place(const std::vector<LayoutItem>& rightToLeft,
                                        const BarGeometry& bar);

    // The frontmost application's menu titles along a menu bar strip, from its left edge; a
    // title that would reach into the camera housing continues right of it.
    static std::vector<MenuTitle> menuTitles(const std::vector<std::string>& menus, Rect strip,
                                             const std::optional<Rect>& cameraHousing);
};

}  // namespace quorvane::sim
