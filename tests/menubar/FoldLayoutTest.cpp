/*
 * Checks the arithmetic of folding on plain rectangles, without a desktop or real windows. Three
 * tables of cases feed three static functions: foldLayout turns displays into a length and a
 * spacer count, itemLengths turns the fold state and window frames into lengths for the boundary
 * and the spacers, and boundaryRightOfToggle judges the order of the two anchors. The last two
 * tables share the display, toggle and window helpers, so changing one of those numbers shifts the
 * meaning of many cases at once.
 */
#include "menubar/FoldLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using platform::Screen;

// A display in window-system coordinates; with `rightArea`, the menu bar right of its camera
// housing is that wide.
Screen display(double x, double width, std::optional<double> rightArea = std::nullopt) {
    Screen screen;
    screen.frame = Rect(x, 0, width, 1000);
    if (rightArea) {
        // The area ends at the display's right edge and its top: 968 + 32 = 1000, the frame's
        // height. For x 0, width 1512 and an area of 600 it starts at 912.
        screen.auxiliaryTopRightArea = Rect(x + width - *rightArea, 968, *rightArea, 32);
        screen.safeAreaInsets.top = 32;
    }
    return screen;
}

struct FoldCase {
    std::string name;
    std::vector<Screen> screens;
    // The length of one item first, then the number of spacers needed besides the boundary.
    FoldLayout expected;
    // GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes
    // of the structure.
    friend void PrintTo(const FoldCase& c, std::ostream* out) { *out << c.name; }
};

class FoldLayoutCases : public testing::TestWithParam<FoldCase> {};

TEST_P(FoldLayoutCases, LengthAndSpacerCount) {
    EXPECT_EQ(FoldLayout::foldLayout(GetParam().screens), GetParam().expected);
}

// The expected numbers follow from 0.72 of a stretch, rounded down. Without a housing the stretch
// is half the width: 0.72 × 720 gives 518, and 1440 needs three lengths of 518, one of them the
// boundary, which leaves 2 spacers. With a housing only the area to its right counts: 764 gives
// 550, two lengths cover 764, so 1 spacer is enough. For the wide neighbour, 2560 / 432 rounds up
// to 6, hence 5.
INSTANTIATE_TEST_SUITE_P(
    Screens, FoldLayoutCases,
    testing::Values(
        // The narrowest stretch is right of the housing; the widest display needs 5 spacers.
        FoldCase{
            "housingBesideWideDisplay", {display(0, 1512, 600), display(1512, 2560)}, {432, 5}},
        FoldCase{"singleDisplay", {display(0, 1440)}, {518, 2}},
        FoldCase{"housingOnly", {display(0, 1728, 764)}, {550, 1}},
        FoldCase{"noScreens", {}, {460, 0}},
        // floor(0.72 × 40) = 28 is raised to the shortest length.
        FoldCase{"tinyDisplay", {display(0, 80)}, {64, 1}},
        // A display exactly one length wide needs no spacer.
        FoldCase{"tinyDisplayOfOneLength", {display(0, 64)}, {64, 0}},
        FoldCase{"zeroWidthDisplay", {display(0, 0)}, {64, 0}},
        // The widest display (216) is exactly three lengths (72) long.
        FoldCase{"exactMultiple", {display(0, 1000, 100), display(1000, 216)}, {72, 2}}),
    [](const auto& named) { return named.param.name; });

struct LengthCase {
    std::string name;
    FoldStyle style;
    FoldState state;
    std::vector<Screen> screens;
    // The toggle's frame comes first, then one optional frame per spacer. An empty optional means
    // there is no window to measure.
    FoldWindows windows;
    // The boundary's length, then one length for each spacer in windows, in the same order.
    ItemLengths expected;
    friend void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.name; }
};

class ItemLengthCases : public testing::TestWithParam<LengthCase> {};

TEST_P(ItemLengthCases, BoundaryAndSpacers) {
    const auto& c = GetParam();
    EXPECT_EQ(FoldLayout::itemLengths(c.style, c.state, c.screens, c.windows), c.expected);
}

// One display 1440 wide: length 518, two spacers. The toggle sits at x 1200.
const std::vector<Screen> single{display(0, 1440)};
// Covers x 1200 to 1224. The spacer cases rely on that right edge: 1224 touches it and 1300 lies
// beyond it.
const Rect toggleWindow(1200, 976, 24, 24);
Rect windowAt(double x) {
    return Rect(x, 976, 10, 24);
}
// The flags are, in order, open, divider and arranging. The constants below each start from open
// and switch on at most one more.
constexpr FoldState folded{false, false, false};
constexpr FoldState open{true, false, false};
constexpr FoldState openDivider{true, true, false};
constexpr FoldState openArranging{true, false, true};

// When folded with spacers, the first ones up to the needed count get the full length and the rest
// get 0, so three spacers on the single display give 518, 518, 0. A spacer seen right of the
// toggle on the same display gets 0 whatever its index, because growing there would push the
// visible items. In the older style the boundary is 10000 long unless a display comes too close:
// 10240 gives 10752. Arranging widens an open boundary to 16 in the older style alone.
INSTANTIATE_TEST_SUITE_P(
    BothSystems, ItemLengthCases,
    testing::Values(
        // From 27.0.0 on.
        LengthCase{"openHairline",
                   FoldStyle::spacers,
                   open,
                   single,
                   {toggleWindow, {windowAt(900), windowAt(910)}},
                   {1, {0, 0}}},
        LengthCase{"openDivider",
                   FoldStyle::spacers,
                   openDivider,
                   single,
                   {toggleWindow, {windowAt(900)}},
                   {16, {0}}},
        // Arranging plays no role for an open boundary here.
        LengthCase{"openArrangingStaysHairline",
                   FoldStyle::spacers,
                   openArranging,
                   single,
                   {toggleWindow, {}},
                   {1, {}}},
        LengthCase{"foldedLeftOfToggle",
                   FoldStyle::spacers,
                   folded,
                   single,
                   {toggleWindow, {windowAt(900), windowAt(910), windowAt(920)}},
                   {518, {518, 518, 0}}},
        // A spacer the user dragged right of the toggle keeps no length.
        LengthCase{"foldedSpacerRightOfToggle",
                   FoldStyle::spacers,
                   folded,
                   single,
                   {toggleWindow, {windowAt(1300), windowAt(910)}},
                   {518, {0, 518}}},
        // Touching the toggle's right edge is not right of it.
        LengthCase{"foldedSpacerAtToggleEdge",
                   FoldStyle::spacers,
                   folded,
                   single,
                   {toggleWindow, {windowAt(1224)}},
                   {518, {518}}},
        LengthCase{"foldedWithoutToggleWindow",
                   FoldStyle::spacers,
                   folded,
                   single,
                   {std::nullopt, {windowAt(1300), windowAt(1310), windowAt(1320)}},
                   {518, {518, 518, 0}}},
        LengthCase{"foldedToggleOffEveryScreen",
                   FoldStyle::spacers,
                   folded,
                   single,
                   {Rect(-5000, 976, 24, 24), {windowAt(1300)}},
                   {518, {518}}},
        // A spacer off the toggle's display counts by its index alone.
        LengthCase{"foldedSpacerOffTheToggleScreen",
                   FoldStyle::spacers,
                   folded,
                   single,
                   {toggleWindow,
                    {Rect(-3000, 976, 10, 24), Rect(-3010, 976, 10, 24), Rect(-3020, 976, 10, 24)}},
                   {518, {518, 518, 0}}},
        // One on a display right of the toggle's counts by its index too.
        LengthCase{"foldedSpacerOnTheNextDisplay",
                   FoldStyle::spacers,
                   folded,
                   {display(0, 1440), display(1440, 1920)},
                   {toggleWindow, {Rect(1600, 976, 10, 24)}},
                   {518, {518}}},
        LengthCase{"foldedSpacerWithoutWindow",
                   FoldStyle::spacers,
                   folded,
                   single,
                   {toggleWindow, {std::nullopt, std::nullopt, std::nullopt}},
                   {518, {518, 518, 0}}},
        LengthCase{"foldedWithoutScreens",
                   FoldStyle::spacers,
                   folded,
                   {},
                   {toggleWindow, {windowAt(900)}},
                   {460, {0}}},
        // Before 27.0.0 the boundary alone outgrows every display.
        LengthCase{"olderFoldedUsualDisplays",
                   FoldStyle::boundaryOnly,
                   folded,
                   {display(0, 1920), display(1920, 3840)},
                   {},
                   {10000, {}}},
        LengthCase{"olderFoldedHugeDisplay",
                   FoldStyle::boundaryOnly,
                   folded,
                   {display(0, 1920), display(1920, 10240)},
                   {},
                   {10752, {}}},
        LengthCase{
            "olderFoldedWithoutScreens", FoldStyle::boundaryOnly, folded, {}, {}, {10000, {}}},
        LengthCase{"olderOpenHairline", FoldStyle::boundaryOnly, open, single, {}, {1, {}}},
        LengthCase{"olderOpenDivider", FoldStyle::boundaryOnly, openDivider, single, {}, {16, {}}},
        LengthCase{
            "olderOpenArranging", FoldStyle::boundaryOnly, openArranging, single, {}, {16, {}}}),
    [](const auto& named) { return named.param.name; });

struct OrderCase {
    std::string name;
    // Empty when the item has no window, which counts as an unknown order.
    std::optional<Rect> boundary;
    std::optional<Rect> toggle;
    bool wrongSide;
    friend void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }
};

class OrderCheckCases : public testing::TestWithParam<OrderCase> {};

TEST_P(OrderCheckCases, BoundaryRightOfToggle) {
    // The second display starts at x 1440, so a window at 1500 is on it while the toggle at 1200
    // is on the first.
    const std::vector<Screen> screens{display(0, 1440), display(1440, 1920)};
    EXPECT_EQ(FoldLayout::boundaryRightOfToggle(GetParam().boundary, GetParam().toggle, screens),
              GetParam().wrongSide);
}

// Just one case is true: a boundary at 1300 starts beyond the toggle's right edge at 1224, on the
// same display. Each case where the order cannot be known expects false, so missing information is
// not reported as a wrong order.
INSTANTIATE_TEST_SUITE_P(
    Windows, OrderCheckCases,
    testing::Values(OrderCase{"boundaryLeft", windowAt(900), toggleWindow, false},
                    OrderCase{"boundaryRight", windowAt(1300), toggleWindow, true},
                    // On different displays the order cannot be told.
                    OrderCase{"otherDisplay", windowAt(1500), toggleWindow, false},
                    OrderCase{"toggleOffEveryDisplay", windowAt(1300), Rect(-500, 976, 24, 24),
                              false},
                    OrderCase{"noBoundaryWindow", std::nullopt, toggleWindow, false},
                    OrderCase{"noToggleWindow", windowAt(1300), std::nullopt, false}),
    [](const auto& named) { return named.param.name; });

}  // namespace
}  // namespace quorvane
