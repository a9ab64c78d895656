/*
 * Checks the pure layout functions of the menu bar with hand-computed values, without starting a
 * desktop. Items are first ordered, by a weight table or by a kept order, into a right-to-left
 * list; place() then walks such a list from the right edge and gives out frames. Separate cases
 * cover the weights given to keys that join a table and the frames of the menu titles, which
 * decide how much room the items have.
 */
#include "sim/menubar/MenuBarLayout.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace quorvane::sim::test {
namespace {

std::vector<LayoutItem> items(std::initializer_list<std::pair<const char*, double>> keysAndWidths) {
    std::vector<LayoutItem> result;
    // Ids count from 1 in the order of the list.
    std::uint64_t id = 1;
    for (const auto& [key, width] : keysAndWidths) {
        result.push_back({id++, key, width});
    }
    return result;
}

std::vector<std::string> keys(const std::vector<LayoutItem>& ordered) {
    std::vector<std::string> result;
    for (const LayoutItem& item : ordered) {
        result.push_back(item.key);
    }
    return result;
}

TEST(MenuBarLayoutTest, WeightsOrderTheItemsRightToLeftInTheTablesDirection) {
    // "wifi" and "twin" share the weight 2, so their input order decides in both directions. "new"
    // and "newer" have no weight and come last, which is the left end.
    const Weights weights = {{"clock", 1}, {"wifi", 2}, {"tools", 3}, {"twin", 2}};
    const struct {
        const char* name;
        WeightOrder order;
        std::vector<std::string> rightToLeft;
    } cases[] = {
        {"descending: smallest rightmost",
         WeightOrder::descending,
         {"clock", "wifi", "twin", "tools", "new", "newer"}},
        {"ascending: largest rightmost",
         WeightOrder::ascending,
         {"tools", "wifi", "twin", "clock", "new", "newer"}},
    };
    for (const auto& c : cases) {
        // Equal weights keep the items' order; keys without a weight sit at the left end.
        const auto ordered = MenuBarLayout::byWeights(
            items({{"new", 1}, {"wifi", 1}, {"twin", 1}, {"tools", 1}, {"newer", 1}, {"clock", 1}}),
            weights, c.order);
        EXPECT_EQ(keys(ordered), c.rightToLeft) << c.name;
    }
}

TEST(MenuBarLayoutTest, KeptOrderIsReadLeftToRightAndUnknownKeysSitLeft) {
    // The kept order reads left to right but the result right to left, so a, b, c comes back as c,
    // b, a, with the unknown x after them.
    const auto ordered = MenuBarLayout::byKeptOrder(items({{"a", 1}, {"x", 1}, {"c", 1}, {"b", 1}}),
                                                    {"a", "b", "c"});
    EXPECT_EQ(keys(ordered), (std::vector<std::string>{"c", "b", "a", "x"}));
}

TEST(MenuBarLayoutTest, JoiningKeysTakeWholeWeightsBeyondTheLeftEnd) {
    const struct {
        const char* name;
        Weights weights;
        WeightOrder order;
        Weights joining;
    } cases[] = {
        {"empty descending table", {}, WeightOrder::descending, {{"p", 1}, {"q", 2}}},
        {"empty ascending table", {}, WeightOrder::ascending, {{"p", -1}, {"q", -2}}},
        {"past the largest", {{"a", 7}, {"b", -3}}, WeightOrder::descending, {{"p", 8}, {"q", 9}}},
        {"past the smallest",
         {{"a", 7}, {"b", -3}},
         WeightOrder::ascending,
         {{"p", -4}, {"q", -5}}},
        {"fractional edge", {{"a", 2.5}}, WeightOrder::descending, {{"p", 3}, {"q", 4}}},
        {"fractional ascending edge",
         {{"a", -2.5}},
         WeightOrder::ascending,
         {{"p", -3}, {"q", -4}}},
        {"negative table, descending", {{"a", -5}}, WeightOrder::descending, {{"p", 1}, {"q", 2}}},
        {"known key keeps its weight", {{"q", 4}}, WeightOrder::descending, {{"p", 5}}},
    };
    for (const auto& c : cases) {
        // The expected weights count on from the whole number beyond the outermost weight, and
        // never from the wrong side of zero: a largest weight of 2.5 gives 3, one of -5 gives 1.
        // "p" is passed twice but gets one weight, and a key already in the table is left out of
        // the result.
        EXPECT_EQ(MenuBarLayout::joiningWeights(c.weights, {"p", "q", "p"}, c.order), c.joining)
            << c.name;
    }
}

// A 1000-point display at the origin with a 24-point bar.
BarGeometry plainBar() {
    BarGeometry bar;
    bar.display = Rect(0, 0, 1000, 700);
    bar.stripHeight = 24;
    bar.thickness = 24;
    return bar;
}

struct PlaceCase {
    const char* name;
    BarGeometry bar;
    std::vector<double> widths;  // right to left
    std::vector<Rect> frames;
    std::vector<bool> onScreen;
};

TEST(MenuBarLayoutTest, PlacesFromTheRightEdgeAndPushesWhatDoesNotFitOffEveryDisplay) {
    BarGeometry menus = plainBar();
    menus.menusEnd = 900;
    BarGeometry housing = plainBar();
    housing.stripHeight = 32;
    housing.cameraHousing = Rect(400, 0, 200, 32);
    // The menus end left of the housing, so the housing's right edge at 600 is the limit for the
    // items.
    housing.menusEnd = 150;
    // Copies the housing set up above, so those fields must be filled in before this line.
    BarGeometry wideMenus = housing;
    wideMenus.menusEnd = 850;  // the menus continued right of the housing
    BarGeometry leftDisplay = plainBar();
    leftDisplay.menusEnd = 900;
    leftDisplay.desktopLeft = -1920;
    // With the limit at 900, the 60-wide item takes 940–1000 and the 50-wide one would start at
    // 890, so it is pushed off. The 10-wide item after it would fit but goes too: nothing left of
    // a pushed-off item stays. Pushed-off frames line up leftwards from the desktop's left edge,
    // so with that edge at -1920 a 60-wide item starts at -1980. In a 32-point strip, a 24-point
    // item starts at y = (32 - 24) / 2 = 4.
    const PlaceCase cases[] = {
        {"all fit",
         plainBar(),
         {50, 30},
         {Rect(950, 0, 50, 24), Rect(920, 0, 30, 24)},
         {true, true}},
        {"the menus' end is the limit",
         menus,
         {60, 50, 10},
         {Rect(940, 0, 60, 24), Rect(-50, 0, 50, 24), Rect(-60, 0, 10, 24)},
         {true, false, false}},
        {"right of the camera housing, centred in the taller strip",
         housing,
         {300, 150},
         {Rect(700, 4, 300, 24), Rect(-150, 4, 150, 24)},
         {true, false}},
        {"menus past the housing still take their width",
         wideMenus,
         {100, 100},
         {Rect(900, 4, 100, 24), Rect(-100, 4, 100, 24)},
         {true, false}},
        {"left of a display placed to the left",
         leftDisplay,
         {50, 60, 70},
         {Rect(950, 0, 50, 24), Rect(-1980, 0, 60, 24), Rect(-2050, 0, 70, 24)},
         {true, false, false}},
    };
    for (const auto& c : cases) {
        std::vector<LayoutItem> rightToLeft;
        for (std::size_t i = 0; i < c.widths.size(); ++i) {
            rightToLeft.push_back({i + 1, "k" + std::to_string(i), c.widths[i]});
        }
        const auto placements = MenuBarLayout::place(rightToLeft, c.bar);
        ASSERT_EQ(placements.size(), c.frames.size()) << c.name;
        for (std::size_t i = 0; i < placements.size(); ++i) {
            // Placements come back in the order of the input, so the id at index i is the i + 1
            // given out above.
            EXPECT_EQ(placements[i].id, i + 1) << c.name;
            EXPECT_EQ(placements[i].frame, c.frames[i]) << c.name << " " << i;
            EXPECT_EQ(placements[i].onScreen, c.onScreen[i]) << c.name << " " << i;
        }
    }
}

TEST(MenuBarLayoutTest, MenuTitlesContinueRightOfTheCameraHousing) {
    const Rect strip(0, 0, 1000, 32);
    const Rect housing(400, 0, 200, 32);
    // The Apple menu is 36 wide, a title 16 plus 7 per character.
    const std::vector<std::string> menus = {"",       "Safari",  "Bookmarks", "Develop",
                                            "Window", "History", "Help"};
    const auto plain = MenuBarLayout::menuTitles(menus, strip, std::nullopt);
    ASSERT_EQ(plain.size(), 7u);
    EXPECT_EQ(plain[0].title, "Apple");
    EXPECT_EQ(plain[0].frame, Rect(0, 0, 36, 32));
    EXPECT_EQ(plain[1].frame, Rect(36, 0, 58, 32));
    EXPECT_EQ(plain[6].frame, Rect(361, 0, 44, 32));

    const auto split = MenuBarLayout::menuTitles(menus, strip, housing);
    // Safari to Window take 58, 79, 65 and 58 points after the Apple menu's 36, so History starts
    // at 296 and ends at 361. Help would run from 361 to 405, across the housing's left edge at
    // 400, and so moves as a whole to 600.
    EXPECT_EQ(split[5].frame, Rect(296, 0, 65, 32)) << "ends before the housing";
    EXPECT_EQ(split[6].frame, Rect(600, 0, 44, 32)) << "would reach into it";
    for (const MenuTitle& title : split) {
        EXPECT_FALSE(title.frame.intersects(housing)) << title.title;
    }
}

}  // namespace
}  // namespace quorvane::sim::test
