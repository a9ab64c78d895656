/*
 * Checks the geometry that divides the menu bar into sections. Two status window frames, the
 * boundary's and the toggle's, are flipped to a top-left origin and paired with the display that
 * holds the toggle. The result is then asked whether it is usable and in which section a given
 * item frame lies. The tables sit on both sides of each tolerance, so a changed limit or a swapped
 * comparison fails a row.
 */
#include "items/NativeMenuAnchors.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// A 1440 × 900 primary display; window frames have a bottom-left origin, so a status item in
// the 24-point menu bar has y = 876.
const std::vector<Rect> laptop = {Rect(0, 0, 1440, 900)};

// The flip gives such a window y = 900 - (876 + 24) = 0, the top of the display.
Rect statusWindow(double x, double width) {
    return Rect(x, 876, width, 24);
}

NativeMenuAnchors standardAnchors() {
    return NativeMenuAnchors::fromWindowFrames(statusWindow(1000, 20), statusWindow(1100, 30),
                                               laptop);
}

TEST(NativeMenuAnchorsTest, ConvertsWindowFramesToTopLeftOrigin) {
    const auto anchors = standardAnchors();
    EXPECT_EQ(anchors.boundary, Rect(1000, 0, 20, 24));
    EXPECT_EQ(anchors.toggle, Rect(1100, 0, 30, 24));
    EXPECT_EQ(anchors.display, Rect(0, 0, 1440, 900));
    EXPECT_TRUE(anchors.isValid());
}

// Both displays are flipped by the first one's height of 900, not by their own. The toggle gets
// 900 - (976 + 24) = -100 and its display 900 - (0 + 1000) = -100, so they still line up.
TEST(NativeMenuAnchorsTest, DisplayIsTheScreenHoldingTheToggle) {
    // A second display left of the primary, taller, with its top 100 points higher.
    const std::vector<Rect> screens = {Rect(0, 0, 1440, 900), Rect(-1920, 0, 1920, 1000)};
    const auto anchors = NativeMenuAnchors::fromWindowFrames(Rect(-500, 976, 20, 24),
                                                             Rect(-400, 976, 30, 24), screens);
    EXPECT_EQ(anchors.display, Rect(-1920, -100, 1920, 1000));
    EXPECT_EQ(anchors.toggle, Rect(-400, -100, 30, 24));
    EXPECT_TRUE(anchors.isValid());
}

TEST(NativeMenuAnchorsTest, NoScreenHoldingTheToggleMakesThemInvalid) {
    const auto anchors =
        NativeMenuAnchors::fromWindowFrames(statusWindow(1000, 20), statusWindow(5000, 30), laptop);
    // This is an empty rectangle at the origin after the same flip: 900 - (0 + 0) = 900.
    EXPECT_EQ(anchors.display, Rect(0, 900, 0, 0));
    EXPECT_FALSE(anchors.isValid());
    const auto noScreens =
        NativeMenuAnchors::fromWindowFrames(statusWindow(1000, 20), statusWindow(1100, 30), {});
    EXPECT_FALSE(noScreens.isValid());
}

// Widths must be above 0 and below 100, and the rows less than 10 apart. The boundary may reach 2
// points into the toggle: it ends at 1020, so a toggle at 1018 passes and one at 1017.5 does not.
TEST(NativeMenuAnchorsTest, Validity) {
    struct Case {
        const char* name;
        Rect boundary;
        Rect toggle;
        bool valid;
    };
    const Case cases[] = {
        {"standard", Rect(1000, 0, 20, 24), Rect(1100, 0, 30, 24), true},
        {"boundary 100 wide", Rect(1000, 0, 100, 24), Rect(1100, 0, 30, 24), false},
        {"boundary 99.9 wide", Rect(1000, 0, 99.9, 24), Rect(1100, 0, 30, 24), true},
        {"boundary zero wide", Rect(1000, 0, 0, 24), Rect(1100, 0, 30, 24), false},
        {"toggle 100 wide", Rect(1000, 0, 20, 24), Rect(1100, 0, 100, 24), false},
        {"rows 10 apart", Rect(1000, 10, 20, 24), Rect(1100, 0, 30, 24), false},
        {"rows 9.9 apart", Rect(1000, 9.9, 20, 24), Rect(1100, 0, 30, 24), true},
        {"overlap by 2", Rect(1000, 0, 20, 24), Rect(1018, 0, 30, 24), true},
        {"overlap by 2.5", Rect(1000, 0, 20, 24), Rect(1017.5, 0, 30, 24), false},
        {"boundary right of toggle", Rect(1200, 0, 20, 24), Rect(1100, 0, 30, 24), false},
        {"boundary centre off the display", Rect(1430, 0, 20, 24), Rect(1100, 0, 30, 24), false},
    };
    for (const auto& c : cases) {
        // Filled in directly, so these frames are already in top-left coordinates and no
        // conversion takes part.
        const NativeMenuAnchors anchors{c.boundary, c.toggle, Rect(0, 0, 1440, 900)};
        EXPECT_EQ(anchors.isValid(), c.valid) << c.name;
    }
}

// Both edges allow 2 points: 972 + 30 = 1002 is still hidden, 1002.5 is between, and visible
// starts at 1130 - 2 = 1128. A row 30 away or a centre outside the display overrides that; 1425 +
// 15 = 1440 already counts as outside.
TEST(NativeMenuAnchorsTest, Sections) {
    const auto anchors = standardAnchors();  // boundary 1000–1020, toggle 1100–1130
    struct Case {
        const char* name;
        Rect frame;
        NativeMenuSection section;
    };
    const Case cases[] = {
        {"left of boundary", Rect(900, 0, 30, 24), NativeMenuSection::hidden},
        {"right edge 2 past boundary's left", Rect(972, 0, 30, 24), NativeMenuSection::hidden},
        {"right edge 2.5 past boundary's left", Rect(972.5, 0, 30, 24), NativeMenuSection::between},
        {"between", Rect(1040, 0, 30, 24), NativeMenuSection::between},
        {"starts at toggle's right edge minus 2", Rect(1128, 0, 30, 24),
         NativeMenuSection::visible},
        {"starts just left of that", Rect(1127.5, 0, 30, 24), NativeMenuSection::between},
        {"row 30 below the toggle's", Rect(1200, 30, 30, 24), NativeMenuSection::otherDisplay},
        {"row 29 below the toggle's", Rect(1200, 29, 30, 24), NativeMenuSection::visible},
        {"pushed off the left of the display", Rect(-40, 0, 30, 24),
         NativeMenuSection::otherDisplay},
        {"centre on the display's right edge", Rect(1425, 0, 30, 24),
         NativeMenuSection::otherDisplay},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(anchors.section(c.frame), c.section) << c.name;
    }
}

}  // namespace
}  // namespace quorvane
