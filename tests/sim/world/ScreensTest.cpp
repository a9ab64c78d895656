/*
 * Checks how a simulated desktop converts between two coordinate systems. Scenarios place screens
 * with y growing downwards from the first screen's top edge, while the screen list and status item
 * windows count upwards from that screen's bottom edge. Each test loads its scenario through
 * start; later changes made through world() are read after the loop has run idle.
 */
#include <gtest/gtest.h>

#include "sim/SimTestSupport.h"

namespace quorvane::sim::test {
namespace {

class ScreensTest : public DesktopTest {};

TEST_F(ScreensTest, FramesAreReportedInWindowSystemCoordinates) {
    start(R"({ "system": { "statusBarThickness": 24 },
               "screens": [
                 { "name": "Laptop", "frame": [0, 0, 1512, 982], "cameraHousingWidth": 200 },
                 { "name": "Above", "frame": [-500, -1440, 2560, 1440] },
                 { "name": "Right", "frame": [1512, 100, 1920, 1080] } ] })");
    const auto screens = desktop().screens().screens();
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(screens[0].frame, Rect(0, 0, 1512, 982));
    EXPECT_EQ(screens[0].visibleFrame, Rect(0, 0, 1512, 950)) << "less the 32-point strip";
    ASSERT_TRUE(screens[0].auxiliaryTopRightArea);
    // The housing sits in the middle: (1512 - 200) / 2 = 656 points remain on each side, and the
    // right part starts at 656 + 200 = 856.
    EXPECT_EQ(*screens[0].auxiliaryTopRightArea, Rect(856, 950, 656, 32));
    EXPECT_EQ(*screens[0].auxiliaryTopLeftArea, Rect(0, 950, 656, 32));
    EXPECT_EQ(screens[0].safeAreaInsets.top, 32);
    // The flip is 982 - (y + height): 982 - (-1440 + 1440) = 982 here, 982 - (100 + 1080) = -198
    // for the next screen.
    EXPECT_EQ(screens[1].frame, Rect(-500, 982, 2560, 1440)) << "above the primary";
    EXPECT_EQ(screens[2].frame, Rect(1512, -198, 1920, 1080)) << "lower than the primary";
    EXPECT_FALSE(screens[2].auxiliaryTopRightArea);
    EXPECT_EQ(screens[2].safeAreaInsets.top, 0);
    EXPECT_EQ(desktop().statusBar().thickness(), 24);
}

TEST_F(ScreensTest, StatusItemWindowsUseTheSameCoordinates) {
    start(R"({ "screens": [ { "frame": [0, 0, 1000, 700] } ] })");
    auto own = desktop().statusBar().statusItem(20);
    env.runUntilIdle();
    // Right-aligned at 1000 - 20 = 980, and below the top edge by the bar's height: 700 - 24 =
    // 676.
    EXPECT_EQ(own->button()->window()->frame(), Rect(980, 676, 20, 24));
    EXPECT_EQ(own->button()->bounds(), Rect(0, 0, 20, 24));
}

TEST_F(ScreensTest, DisplayChangesAreAnnouncedAndLaidOutAgain) {
    start(R"({ "screens": [ { "frame": [0, 0, 1000, 700] } ],
               "applications": [ { "name": "Tools", "extras": [ { "identifier": "a" } ] } ] })");
    int changes = 0;
    auto subscription = desktop().screens().observeChanges([&] { ++changes; });
    ScenarioScreen wider;
    wider.name = "Wider";
    wider.frame = Rect(0, 0, 1600, 900);
    world().setScreens({wider});
    env.runUntilIdle();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(item("a").frame.maxX(), 1600);
    EXPECT_EQ(desktop().screens().screens().at(0).frame, Rect(0, 0, 1600, 900));
}

TEST_F(ScreensTest, StatusItemsFollowTheMenuBarDisplay) {
    start(R"({ "screens": [ { "frame": [0, 0, 1000, 700] }, { "frame": [1000, -200, 800, 600] } ],
               "applications": [ { "name": "Tools", "extras": [ { "identifier": "a" } ] } ] })");
    EXPECT_EQ(item("a").screen, 0);
    world().setMenuBarScreen(1);
    env.runUntilIdle();
    EXPECT_EQ(item("a").screen, 1);
    // Item frames keep the scenario's downward y, so the second screen's top edge stays -200
    // instead of being flipped.
    EXPECT_EQ(item("a").frame.y, -200);
}

}  // namespace
}  // namespace quorvane::sim::test
