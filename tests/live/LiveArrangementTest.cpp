/*
 * Checks how a set of displays is mapped to windows on one screen. Each case passes display frames
 * and a screen size to LiveArrangement::of, then compares the common scale and the whole-number
 * window frames, which come back in the order of the displays.
 */
#include "live/LiveArrangement.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvane::live {
namespace {

struct Placed {
    int x, y, width, height;
    friend bool operator==(const Placed&, const Placed&) = default;
};

std::vector<Placed> placedOf(const LiveArrangement& arrangement) {
    std::vector<Placed> placed;
    for (const WindowPlacement& window : arrangement.windows) {
        placed.push_back({window.x, window.y, window.width, window.height});
    }
    return placed;
}

struct ArrangementCase {
    const char* what;
    std::vector<Rect> displays;
    Size screen;
    double scale;
    std::vector<Placed> placed;
};

TEST(LiveArrangementTest, WindowsLieAsTheDisplaysDoAtOneScale) {
    const Rect laptop{0, 0, 1728, 1117};
    // Worked example for the second case: 1280 / 1728 is about 0.741 and 800 / 1117 about 0.716,
    // so the smaller one wins. The width 1728 * 0.716 is about 1237.6 and loses its fraction:
    // 1237.
    const ArrangementCase cases[] = {
        {"one display on a larger screen", {laptop}, {1920, 1200}, 1, {{0, 0, 1728, 1117}}},
        {"one display scaled to the smaller side",
         {laptop},
         {1280, 800},
         800.0 / 1117,
         {{0, 0, 1237, 800}}},
        {"a display to the left: its edge at the screen's corner",
         {laptop, {-1920, -200, 1920, 1080}},
         {3648, 1317},
         1,
         {{1920, 200, 1728, 1117}, {0, 0, 1920, 1080}}},
        {"side by side on a screen too narrow for both: one scale for all",
         {laptop, {1728, 0, 1728, 1117}},
         {1728, 1200},
         0.5,
         {{0, 0, 864, 558}, {864, 0, 864, 558}}},
        {"one above the other",
         {laptop, {0, -1080, 1920, 1080}},
         {1920, 2197},
         1,
         {{0, 1080, 1728, 1117}, {0, 0, 1920, 1080}}},
    };
    for (const ArrangementCase& c : cases) {
        const LiveArrangement arrangement = LiveArrangement::of(c.displays, c.screen);
        EXPECT_DOUBLE_EQ(arrangement.scale, c.scale) << c.what;
        EXPECT_EQ(placedOf(arrangement), c.placed) << c.what;
        // Stops the test before the loop below could index past the end of the windows.
        ASSERT_EQ(arrangement.windows.size(), c.displays.size()) << c.what;
        for (std::size_t i = 0; i < c.displays.size(); ++i) {
            EXPECT_EQ(arrangement.windows[i].display.origin(), c.displays[i].origin()) << c.what;
        }
    }
}

// The scale is 1 / 1728, which leaves a height of about 0.65. Dropping the fraction would give 0,
// so a lower limit of 1 has to apply.
TEST(LiveArrangementTest, ATinyScreenStillGetsAWindowOfAPixel) {
    const LiveArrangement arrangement =
        LiveArrangement::of(std::vector<Rect>{{0, 0, 1728, 1117}}, {1, 1});
    ASSERT_EQ(arrangement.windows.size(), 1u);
    EXPECT_EQ(arrangement.windows[0].width, 1);
    EXPECT_EQ(arrangement.windows[0].height, 1);
}

}  // namespace
}  // namespace quorvane::live
