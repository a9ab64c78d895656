/*
 * Drives a simulated desktop and checks where status items land in its menu bars. A test starts a
 * desktop from scenario JSON, adds or changes status items, lets the event loop run until idle and
 * then compares labels, frames or the stored position table. Changes made after the start need
 * that run of the loop, because layout follows them only then. The position table in the desktop's
 * home folder is state shared with the simulated system: both the system and the helpers here read
 * and write it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/PropertyList.h"
#include "sim/SimTestSupport.h"
#include "sim/ThreeExtrasScenario.h"
#include "sim/files/SystemPaths.h"
#include "sim/menubar/MenuBarRenderer.h"
#include "sim/menubar/SimStatusItem.h"

namespace quorvane::sim::test {
namespace {

// Weights: smaller sits further right.
std::string threeExtras(std::string_view version = "27.0.0", std::string_view extraPositions = "") {
    // The extra text lands inside the "positions" object right after c's entry, so it must begin
    // with a comma when it is not empty. With weights 3, 2 and 1 for a, b and c, the bar reads A,
    // B, C from left to right.
    return threeExtrasScenario(
        version,
        R"("positions": { "status:com.example.tools::a": 3, "status:com.example.tools::b": 2,
                     "status:com.example.tools::c": 1 )" +
            std::string(extraPositions) + " }");
}

// The looked-up entry is used straight away, so the file must already hold the table when this is
// called.
PropertyList::Dictionary readTable(const std::filesystem::path& home) {
    return PropertyList::readFile(menuBarPositionFile(home))
        .find("TrailingItemPreferredPositions")
        ->dictionary();
}

void writeTable(const std::filesystem::path& home, const std::map<std::string, double>& weights) {
    // The file is built anew from the given weights. A key left out of the map is gone afterwards,
    // so a test lists its own status items as well as the extras it wants placed.
    PropertyList::Dictionary table;
    for (const auto& [key, weight] : weights) {
        table[key] = PropertyList(weight);
    }
    PropertyList::Dictionary root;
    root["TrailingItemPreferredPositions"] = PropertyList(std::move(table));
    PropertyList(std::move(root))
        .writeFile(menuBarPositionFile(home), PropertyList::Format::binary);
}

class MenuBarTest : public DesktopTest {};

TEST_F(MenuBarTest, WeightsOrderTheItemsFromTheRightEdge) {
    start(threeExtras());
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"A", "B", "C"}));
    // Items are packed from the right edge of a display 1000 points wide: c takes 950 to 1000, b's
    // 40 points end where c begins, and a's 30 points end at 910.
    EXPECT_EQ(item("c").frame, Rect(950, 0, 50, 24));
    EXPECT_EQ(item("b").frame, Rect(910, 0, 40, 24));
    EXPECT_EQ(item("a").frame, Rect(880, 0, 30, 24));
}

// Separates two things that could be confused: a changed file on disk, and the event that makes
// the system read it. An application that only rewrites the table sees no effect until a status
// item's length changes.
TEST_F(MenuBarTest, EditedTableTakesEffectOnlyWhenAStatusItemChangesLength) {
    start(threeExtras());
    auto own = desktop().statusBar().statusItem(platform::squareStatusItemLength);
    own->setAutosaveName("Toggle");
    env.runUntilIdle();
    // The weights of a and c are swapped and Toggle stays the largest. Once read, the table should
    // give a, b, c, Toggle from the right edge, which is Toggle, C, B, A from the left.
    writeTable(desktop().home(), {{"status:com.example.tools::a", 1},
                                  {"status:com.example.tools::b", 2},
                                  {"status:com.example.tools::c", 3},
                                  {"status:com.quorvane.Quorvane::Toggle", 4}});
    env.runUntilIdle();
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"Toggle", "A", "B", "C"}))
        << "the file alone does not make the system lay the bar out";

    own->setLength(25);
    env.runUntilIdle();
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"Toggle", "C", "B", "A"}));
}

TEST_F(MenuBarTest, NewStatusItemsJoinTheTableAtTheLeftEnd) {
    // The gone key belongs to no running item but carries the largest weight, 7. It shows that new
    // weights are chosen above the whole table and not just above the items on display, whose
    // largest is 3.
    start(threeExtras("27.0.0", R"(, "status:com.example.gone::Item-0": 7)"));
    auto toggle = desktop().statusBar().statusItem(platform::squareStatusItemLength);
    // The name is set before the loop runs, so the item enters the table under Toggle. That is why
    // no Item-0 key for this application may turn up below.
    toggle->setAutosaveName("Toggle");
    auto boundary = desktop().statusBar().statusItem(16);
    boundary->setAutosaveName("Boundary");
    env.runUntilIdle();

    const auto table = readTable(desktop().home());
    ASSERT_TRUE(table.contains("status:com.quorvane.Quorvane::Toggle"));
    ASSERT_TRUE(table.contains("status:com.quorvane.Quorvane::Boundary"));
    EXPECT_TRUE(table.contains("status:com.example.gone::Item-0")) << "other keys stay";
    EXPECT_FALSE(table.contains("status:com.quorvane.Quorvane::Item-0"));
    EXPECT_GT(table.at("status:com.quorvane.Quorvane::Toggle").numberValue(), 7);
    EXPECT_GT(table.at("status:com.quorvane.Quorvane::Boundary").numberValue(),
              table.at("status:com.quorvane.Quorvane::Toggle").numberValue());
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"Boundary", "Toggle", "A", "B", "C"}));
}

TEST_F(MenuBarTest, GrowingItemPushesEverythingLeftOfItOffTheDisplayAndBack) {
    // A weight of 1.5 puts Boundary between c at 1 and b at 2, so a and b are the items to its
    // left.
    start(threeExtras("27.0.0", R"(, "status:com.quorvane.Quorvane::Boundary": 1.5)"));
    auto boundary = desktop().statusBar().statusItem(16);
    boundary->setAutosaveName("Boundary");
    env.runUntilIdle();
    const Rect a = item("a").frame;
    const Rect b = item("b").frame;
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"A", "B", "Boundary", "C"}));

    // Boundary's right edge stays at 950, where c begins, so 10000 points reach far past the
    // display's left edge. Its own label is then no longer shown either, which leaves C alone.
    boundary->setLength(10000);
    env.runUntilIdle();
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"C"}));
    for (std::string_view name : {"a", "b"}) {
        const PlacedItem placed = item(name);
        EXPECT_FALSE(placed.onScreen);
        EXPECT_LE(placed.frame.maxX(), 0) << name << " lies outside the display";
        EXPECT_FALSE(placed.screen);
    }

    boundary->setLength(16);
    env.runUntilIdle();
    // The frames must come back exactly, not just the order: shrinking the item undoes the push
    // without leaving any offset behind.
    EXPECT_EQ(item("a").frame, a);
    EXPECT_EQ(item("b").frame, b);
    EXPECT_TRUE(item("a").onScreen);
}

TEST_F(MenuBarTest, CameraHousingSendsWhatDoesNotFitRightOfItOffScreen) {
    std::string extras;
    // No positions are given, so the extras stand in the order listed, with x0 furthest left. That
    // makes x0 and x1 the first to lose their place.
    for (int i = 0; i < 10; ++i) {
        extras += std::string(i ? "," : "") + R"({ "identifier": "x)" + std::to_string(i) +
                  R"(", "width": 50 })";
    }
    start(R"({ "screens": [ { "frame": [0, 0, 1000, 700], "cameraHousingWidth": 200 } ],
               "applications": [ { "name": "Many", "extras": [ )" +
          extras + R"( ] } ] })");
    // The housing is centred on the 1000-point display, so it covers 400 to 600 and leaves 400
    // points to its right. At 50 points each, exactly 8 of the 10 items fit there. The strip is 32
    // points high and an item 24, which gives the y of (32 - 24) / 2 = 4.
    const Rect housing(400, 0, 200, 32);
    int shown = 0;
    for (const PlacedItem& placed : world().statusItems()) {
        if (placed.onScreen) {
            ++shown;
            EXPECT_FALSE(placed.frame.intersects(housing)) << placed.label;
            EXPECT_GE(placed.frame.minX(), 600);
            EXPECT_EQ(placed.frame.y, 4) << "centred in the taller strip";
        } else {
            EXPECT_LE(placed.frame.maxX(), 0) << placed.label;
        }
    }
    EXPECT_EQ(shown, 8);
    const auto line = desktop().renderMenuBars();
    EXPECT_NE(line.find("(camera housing) [x2]"), std::string::npos) << line;
    EXPECT_NE(line.find("off screen: [x0] [x1]"), std::string::npos) << line;
}

// On a display 600 points wide, b takes 500 to 600 and a takes 400 to 500. Small's two menus leave
// both alone. Activating Wide changes only the menus, so a's disappearance comes from them and not
// from a change in the items.
TEST_F(MenuBarTest, FrontmostApplicationMenusLimitTheBar) {
    start(R"({ "screens": [ { "frame": [0, 0, 600, 300] } ],
               "applications": [
                 { "pid": 310, "name": "Small", "frontmost": true, "menus": ["", "Small"] },
                 { "pid": 311, "name": "Wide", "menus": ["", "Wide", "File", "Edit", "View",
                   "Insert", "Format", "Arrange", "Window", "Help"] },
                 { "pid": 320, "name": "Tools", "extras": [
                   { "identifier": "a", "width": 100 }, { "identifier": "b", "width": 100 } ] } ] })");
    EXPECT_TRUE(item("a").onScreen);
    world().activateApplication(311);
    env.runUntilIdle();
    EXPECT_FALSE(item("a").onScreen) << "Wide's menus reach past x = 400";
    EXPECT_TRUE(item("b").onScreen);
}

TEST_F(MenuBarTest, HiddenStatusItemLeavesTheBarAndItsNeighboursClose) {
    start(threeExtras("27.0.0", R"(, "status:com.quorvane.Quorvane::Item-0": 1.5)"));
    auto own = desktop().statusBar().statusItem(20);
    env.runUntilIdle();
    // The item of 20 points sits between c and b by its weight of 1.5, so a moves from 880 to 860.
    // Hiding the item gives those 20 points back.
    EXPECT_EQ(item("a").frame.x, 860);
    own->setVisible(false);
    env.runUntilIdle();
    EXPECT_EQ(item("a").frame.x, 880);
    // A hidden item's button has no window, so code that reaches the window through the button
    // must allow for null.
    EXPECT_EQ(own->button()->window(), nullptr);
}

TEST_F(MenuBarTest, DamagedTableKeepsTheLastOrderAndIsLeftAlone) {
    start(threeExtras());
    // The stream below is a temporary, so it is flushed and closed at the end of its statement and
    // the system finds the complete damaged text when the new item makes it look.
    const auto file = menuBarPositionFile(desktop().home());
    { std::ofstream(file, std::ios::trunc) << "not a property list"; }
    auto own = desktop().statusBar().statusItem(20);
    env.runUntilIdle();
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"Item-0", "A", "B", "C"}));
    std::ifstream in(file);
    // Compares the entire contents, so a rewrite or an appended entry would show. The new item
    // gets its place at the left end without being saved over the damaged file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a property list");
}

// The length asked for and the window width the system makes of it. The difference is the padding:
// 8 points for lengths 0 and 1 on 27.0.0, none for length 16 there, and none on 15.3.0.
struct PaddingCase {
    std::string version;
    double length;
    double windowWidth;
};

class PlaceholderPaddingTest : public DesktopTest,
                               public ::testing::WithParamInterface<PaddingCase> {};

// Follows the padding through three stages: the system adds it, a changed constraint takes it
// away, and a new length brings it back.
TEST_P(PlaceholderPaddingTest, TinyItemsArePaddedOnNewerSystemsUntilThePaddingIsTakenAway) {
    const PaddingCase& c = GetParam();
    start(threeExtras(c.version));
    auto own = desktop().statusBar().statusItem(c.length);
    env.runUntilIdle();
    auto window = own->button()->window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->frame().width, c.windowWidth);

    // The window's width constraint ties the content view to the button's superview.
    const auto content = window->contentView();
    const auto superview = own->button()->superview();
    ASSERT_TRUE(content && superview);
    // Other constraints can bear on the content view too, so the one wanted is picked out by both
    // its items, its attributes, relation and multiplier. It reads content width = superview width
    // + constant. Exactly one must match, or the change below could reach the wrong constraint.
    std::vector<platform::LayoutConstraint> matching;
    for (const auto& constraint :
         window->constraintsAffectingLayout(*content, platform::LayoutOrientation::horizontal)) {
        if (constraint.firstItem == content &&
            constraint.firstAttribute == platform::LayoutAttribute::width &&
            constraint.secondItem == superview &&
            constraint.secondAttribute == platform::LayoutAttribute::width &&
            constraint.relation == platform::LayoutRelation::equal && constraint.multiplier == 1) {
            matching.push_back(constraint);
        }
    }
    ASSERT_EQ(matching.size(), 1u);
    // The constant is the padding itself: 9 - 1 = 8 for length 1 on 27.0.0. Where there is no
    // padding the constraint still exists, with a constant of 0.
    EXPECT_EQ(matching[0].constant, c.windowWidth - c.length);

    EXPECT_TRUE(window->setConstraintConstant(matching[0].identifier, 0));
    env.runUntilIdle();
    // With the constant at 0 the window is as wide as the length asked for, and the status item's
    // length has not been touched.
    EXPECT_EQ(own->button()->window()->frame().width, c.length);

    // A new length makes the system fit the window again.
    own->setLength(c.length + 1);
    // Both calls come before the loop runs, so the item ends with the length it had. The padding
    // returns all the same: setting a length is enough, even if it comes out equal.
    own->setLength(c.length);
    env.runUntilIdle();
    EXPECT_EQ(own->button()->window()->frame().width, c.windowWidth);
}

INSTANTIATE_TEST_SUITE_P(Versions, PlaceholderPaddingTest,
                         ::testing::Values(PaddingCase{"27.0.0", 0, 8}, PaddingCase{"27.0.0", 1, 9},
                                           PaddingCase{"27.0.0", 16, 16},
                                           PaddingCase{"15.3.0", 0, 0},
                                           PaddingCase{"15.3.0", 1, 1}));

TEST_F(MenuBarTest, SameScenarioAndActionsGiveTheSameWorld) {
    // The item is released before the state is returned, so the second run starts without one left
    // over from the first.
    auto run = [this] {
        start(threeExtras("15.3.0"));
        auto own = desktop().statusBar().statusItem(16);
        own->setAutosaveName("Boundary");
        env.runUntilIdle();
        // Drops c just inside a's left edge, at half the height of the 24-point bar, which places
        // it before a.
        world().commandDrag(item("c").frame.center(), {item("a").frame.minX() + 1, 12});
        own->setLength(300);
        env.runUntilIdle();
        std::string state = desktop().renderMenuBars();
        for (const PlacedItem& placed : world().statusItems()) {
            std::ostringstream out;
            out << placed.key << placed.frame << placed.onScreen << "\n";
            state += out.str();
        }
        own.reset();
        return state;
    };
    const std::string first = run();
    EXPECT_EQ(first, run());
    // Two runs in which the drag did nothing would also be equal, so this checks that it really
    // moved c.
    EXPECT_NE(first.find("[C] [A] [B]"), std::string::npos) << first;
}

}  // namespace
}  // namespace quorvane::sim::test

namespace quorvane::sim::test {
namespace {

class LaunchedExtrasTest : public DesktopTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(LaunchedExtrasTest, ExtrasOfALaunchedApplicationJoinAtTheLeftEnd) {
    start(threeExtras(GetParam()));
    ScenarioApplication late;
    late.name = "Late";
    // X is listed before Y and so joins first. Y then joins at the left end, which by that time is
    // X.
    for (std::string name : {"X", "Y"}) {
        ScenarioExtra extra;
        extra.identifier = name;
        extra.title = name;
        late.extras.push_back(extra);
    }
    world().launch(late);
    env.runUntilIdle();
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"Y", "X", "A", "B", "C"}))
        << "each new item left of the one before";
}

// Both ways of keeping the order are covered: 15.3.0 keeps a list, 27.0.0 the weight table. The
// names are spelled out because a test name may not contain the dots of a version.
INSTANTIATE_TEST_SUITE_P(Versions, LaunchedExtrasTest, ::testing::Values("15.3.0", "27.0.0"),
                         [](const ::testing::TestParamInfo<std::string>& tested) {
                             return tested.param == "15.3.0" ? std::string("keptOrder")
                                                             : std::string("positionTable");
                         });

}  // namespace
}  // namespace quorvane::sim::test

namespace quorvane::sim::test {
namespace {

class WeightOrderTest : public DesktopTest {};

TEST_F(WeightOrderTest, AscendingTablesPutLargerWeightsFurtherRightAndNewKeysBelowTheSmallest) {
    // Extra d has no position of its own, so its weight must come from the system. The first check
    // shows it left of a, whose 1.5 is the smallest weight given.
    start(R"({
      "system": { "weightOrder": "ascending" },
      "screens": [ { "name": "Main", "frame": [0, 0, 1000, 700] } ],
      "applications": [
        { "pid": 320, "name": "Tools", "bundleIdentifier": "com.example.tools",
          "extras": [ { "identifier": "a", "title": "A", "width": 30 },
                      { "identifier": "b", "title": "B", "width": 40 },
                      { "identifier": "c", "title": "C", "width": 50 },
                      { "identifier": "d", "title": "D", "width": 20 } ] } ],
      "positions": { "status:com.example.tools::a": 1.5, "status:com.example.tools::b": 2,
                     "status:com.example.tools::c": 3 }
    })");
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"D", "A", "B", "C"}));
    EXPECT_EQ(item("c").frame, Rect(950, 0, 50, 24));
    auto toggle = desktop().statusBar().statusItem(platform::squareStatusItemLength);
    toggle->setAutosaveName("Toggle");
    env.runUntilIdle();
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"Toggle", "D", "A", "B", "C"}));
    const auto table = readTable(desktop().home());
    // New weights go below zero here: d gets -1 and not 0.5, and Toggle, joining later, gets -2.
    EXPECT_EQ(table.at("status:com.example.tools::d").numberValue(), -1)
        << "the extra the scenario did not place, left of the smallest weight";
    EXPECT_EQ(table.at("status:com.quorvane.Quorvane::Toggle").numberValue(), -2);
}

TEST_F(WeightOrderTest, PushedOffItemsNeverLandOnADisplayToTheLeft) {
    // The second display lies directly left of the first, from -1200 to 0. An item pushed just
    // past the first display's left edge would appear on it, so off screen has to mean beyond
    // -1200.
    start(R"({
      "screens": [ { "name": "Laptop", "frame": [0, 0, 1000, 700] },
                   { "name": "Left", "frame": [-1200, -300, 1200, 900] } ],
      "applications": [
        { "pid": 320, "name": "Tools", "bundleIdentifier": "com.example.tools",
          "extras": [ { "identifier": "a", "width": 30 }, { "identifier": "b", "width": 40 } ] } ],
      "positions": { "status:com.example.tools::a": 3, "status:com.example.tools::b": 2,
                     "status:com.quorvane.Quorvane::Item-0": 1 }
    })");
    auto boundary = desktop().statusBar().statusItem(16);
    env.runUntilIdle();
    boundary->setLength(5000);
    env.runUntilIdle();
    const auto screens = desktop().screens().screens();
    for (std::string_view name : {"a", "b"}) {
        const PlacedItem placed = item(name);
        EXPECT_FALSE(placed.onScreen) << name;
        EXPECT_FALSE(placed.screen) << name;
        EXPECT_LE(placed.frame.maxX(), -1200) << name;
        // The hit test confirms it from the pointer's side: at the place where the item now lies
        // there is nothing to click.
        EXPECT_EQ(world().hitTest(placed.frame.center()).kind, HitTarget::Kind::nothing) << name;
    }
}

TEST_F(WeightOrderTest, MenusThatContinuePastTheCameraHousingStillTakeTheirWidth) {
    start(R"({
      "screens": [ { "name": "Laptop", "frame": [0, 0, 1000, 700], "cameraHousingWidth": 200 } ],
      "applications": [
        { "pid": 310, "name": "Busy", "frontmost": true,
          "menus": ["", "Safari", "Bookmarks", "Develop", "Window", "History", "Help", "Extra"] },
        { "pid": 320, "name": "Tools", "bundleIdentifier": "com.example.tools",
          "extras": [ { "identifier": "a", "title": "A", "width": 100 },
                      { "identifier": "b", "title": "B", "width": 250 } ] } ],
      "positions": { "status:com.example.tools::a": 1, "status:com.example.tools::b": 2 }
    })");
    // Help and Extra sit right of the housing, from 600 to 695.
    EXPECT_TRUE(item("a").onScreen);
    // If only the menus left of the housing counted, b would fit, since 650 lies right of the
    // housing's edge at 600. It is Extra's end at 695 that keeps it out.
    EXPECT_FALSE(item("b").onScreen) << "650 to 900 would cover the menus";
    EXPECT_EQ(world().hitTest({620, 10}).kind, HitTarget::Kind::applicationMenu);
    EXPECT_EQ(desktop().renderMenuBars(),
              "Display 1 \"Laptop\" 1000x700 at (0,0): Apple Safari Bookmarks Develop Window "
              "History ... (camera housing) Help Extra ... [A] || off screen: [B]\n");
}

}  // namespace
}  // namespace quorvane::sim::test
