/*
 * Checks the text line that describes one display's menu bar, comparing it in full so that spacing
 * and order count too.
 */
#include "sim/menubar/MenuBarRenderer.h"

#include <gtest/gtest.h>

namespace quorvane::sim::test {
namespace {

// Sets just the fields the expected lines depend on; "own" decides between braces and square
// brackets.
PlacedItem placed(std::string label, Rect frame, bool onScreen, bool own) {
    PlacedItem result;
    result.label = std::move(label);
    result.frame = frame;
    result.onScreen = onScreen;
    result.own = own;
    return result;
}

TEST(MenuBarRendererTest, OneLinePerDisplayWithHousingGapsAndPushedOffItems) {
    MenuBarView bar;
    bar.screen = 0;
    bar.name = "Laptop";
    bar.frame = Rect(0, 0, 1000, 700);
    bar.cameraHousing = Rect(400, 0, 200, 32);
    bar.menus = {{"Apple", Rect(0, 0, 36, 32)}, {"Finder", Rect(36, 0, 58, 32)}};
    bar.holdsStatusItems = true;
    const PlacedItem toggle = placed("chevron.down", Rect(600, 4, 24, 24), true, true);
    const PlacedItem wifi = placed("Wi-Fi", Rect(624, 4, 30, 24), true, false);
    const PlacedItem gone = placed("Two\nlines", Rect(-30, 4, 30, 24), false, false);
    bar.items = {toggle, wifi};
    bar.offScreen = {gone};
    // Screen 0 prints as Display 1, and the line break in a label becomes a space. The dots mark
    // free room: none stand before the toggle, which starts at the housing's edge, 600, but some
    // follow Wi-Fi, which ends at 654.
    EXPECT_EQ(MenuBarRenderer::renderLine(bar),
              "Display 1 \"Laptop\" 1000x700 at (0,0): Apple Finder ... (camera housing) "
              "{chevron.down} [Wi-Fi] ... || off screen: [Two lines]");

    // Menus that continue right of the housing show it between them.
    bar.menus.push_back({"Help", Rect(600, 0, 44, 32)});
    bar.items = {placed("Wi-Fi", Rect(970, 4, 30, 24), true, false)};
    bar.offScreen.clear();
    // Wi-Fi now reaches the right edge, so no dots follow it, and an empty off-screen list drops
    // that whole section.
    EXPECT_EQ(MenuBarRenderer::renderLine(bar),
              "Display 1 \"Laptop\" 1000x700 at (0,0): Apple Finder ... (camera housing) Help ... "
              "[Wi-Fi]");
}

}  // namespace
}  // namespace quorvane::sim::test
