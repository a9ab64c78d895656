/*
 * Checks how a simulated user's target (a name or point, with an optional scope, anchor and
 * offset) becomes a global point, and when it is refused. One fixture adds look-alike, clipped and
 * duplicate views to the views window. One table of cases then compares the points from locate(),
 * a second compares the messages of UserActionError, and the tests at the end click for real.
 * Clicks are recorded in `rowsClicked` and `clicked`, so a test can tell what was hit, or that
 * nothing was.
 */
#include <gtest/gtest.h>

#include "sim/ViewsWindowDesktop.h"

namespace quorvane::sim::test {
namespace {

using Anchor = UserTarget::Anchor;

// The scope stays unset, so the name is looked up across the whole desktop, menu bar included.
UserTarget named(std::string name, Anchor anchor = Anchor::center, Point offset = {}) {
    UserTarget target(std::move(name));
    target.anchor = anchor;
    target.offset = offset;
    return target;
}

// Keeps the default anchor and offset; `scope` is the identifier of a view or window around the
// one meant.
UserTarget inScope(std::string name, std::string scope) {
    UserTarget target(std::move(name));
    target.scope = std::move(scope);
    return target;
}

// The views window with what names have to tell apart, in content coordinates:
//   Quorvane.group   (120, 150) 100x40, holding a button "Same" that fills it
//   "Same"           another button, at (240, 175) 60x20
//   "Pop"            a button at (370, 150) 25x20, named like the extra on the menu bar
//   Quorvane.edge    (380, 130) 40x10: its right half lies past the window's edge
//   Quorvane.outside (410, 130) 20x10: wholly past it
//   Quorvane.tiny    (300, 130) 1x1
//   Quorvane.twin    two views of that identifier
class TargetLookupTest : public ViewsWindowTest {
  protected:
    // Must run first in each test, since it starts the desktop and makes `window`. The content
    // starts at (200, 517), is 200 high and has y pointing up, so a view at (x, y) of height h has
    // its global top left at (200 + x, 717 - y - h). For the group that is (320, 527).
    void showLookupViews() {
        showViews();
        auto group = ui().makeView(Rect(120, 150, 100, 40));
        group->setAccessibilityIdentifier("Quorvane.group");
        auto inGroup = button("Same", Rect(0, 0, 100, 40));
        group->addSubview(inGroup);
        const auto add = [this](std::shared_ptr<platform::View> view) {
            window->contentView()->addSubview(view);
        };
        add(group);
        add(button("Same", Rect(240, 175, 60, 20)));
        add(button("Pop", Rect(370, 150, 25, 20)));
        add(plain("Quorvane.edge", Rect(380, 130, 40, 10)));
        add(plain("Quorvane.outside", Rect(410, 130, 20, 10)));
        add(plain("Quorvane.tiny", Rect(300, 130, 1, 1)));
        add(plain("Quorvane.twin", Rect(10, 180, 5, 5)));
        add(plain("Quorvane.twin", Rect(30, 180, 5, 5)));
        // showViews() gives the rows no action. All ten are found here, including those scrolled
        // out, so a click that lands on a wrong row shows up in `rowsClicked`.
        for (int row = 0; row < 10; ++row) {
            auto* shown = dynamic_cast<platform::Button*>(
                user().findView("Quorvane.row." + std::to_string(row)));
            shown->setAction([this, row](platform::Button&) { rowsClicked.push_back(row); });
        }
        env.runUntilIdle();
    }

    std::shared_ptr<platform::Button> button(std::string title, Rect frame) {
        auto made = ui().makeButton(title);
        made->setFrame(frame);
        // The title is captured by value because the action outlives this call.
        made->setAction([this, title](platform::Button&) { clicked.push_back(title); });
        return made;
    }
    std::shared_ptr<platform::View> plain(std::string identifier, Rect frame) {
        auto made = ui().makeView(frame);
        made->setAccessibilityIdentifier(std::move(identifier));
        return made;
    }

    std::vector<int> rowsClicked;
    std::vector<std::string> clicked;
};

// `expected` is in global coordinates. PrintTo makes GoogleTest show the case's name in place of
// the struct's raw bytes.
struct LocatedTargetCase {
    std::string name;
    UserTarget target;
    Point expected;
    friend void PrintTo(const LocatedTargetCase& c, std::ostream* out) { *out << c.name; }
};

class LocatedTest : public TargetLookupTest,
                    public ::testing::WithParamInterface<LocatedTargetCase> {};

TEST_P(LocatedTest, PointsAtThePartThatShows) {
    showLookupViews();
    EXPECT_EQ(user().locate(GetParam().target), GetParam().expected);
}

// The point is the middle of the part that shows. Row 2 spans y 677 to 717 but the list ends at
// 697, so its middle is 687; the edge view spans x 580 to 620, is cut at 600, and gives 590. An
// edge anchor lies one point inside: the pad starts at x = 440, so its left is 441. A view one
// point wide has no room for that, so its right anchor is its middle, 500.5. Offsets are added
// last.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocatedTest,
    ::testing::Values(
        LocatedTargetCase{"wholeRow", named("Quorvane.row.0"), {320, 617}},
        LocatedTargetCase{"halfScrolledOut", named("Quorvane.row.2"), {320, 687}},
        LocatedTargetCase{"halfPastTheWindow", named("Quorvane.edge"), {590, 582}},
        LocatedTargetCase{"leftEdge", named("Quorvane.pad", Anchor::left), {441, 647}},
        LocatedTargetCase{"rightEdge", named("Quorvane.pad", Anchor::right), {559, 647}},
        LocatedTargetCase{"topEdge", named("Quorvane.pad", Anchor::top), {500, 598}},
        LocatedTargetCase{"bottomEdge", named("Quorvane.pad", Anchor::bottom), {500, 696}},
        LocatedTargetCase{
            "bottomOfTheShownPart", named("Quorvane.row.2", Anchor::bottom), {320, 696}},
        LocatedTargetCase{
            "edgeOfSomethingTiny", named("Quorvane.tiny", Anchor::right), {500.5, 586.5}},
        LocatedTargetCase{"edgeAndOffset", named("Quorvane.pad", Anchor::left, {0, 5}), {441, 652}},
        LocatedTargetCase{
            "negativeOffset", named("Quorvane.pad", Anchor::center, {-4, 0}), {496, 647}},
        LocatedTargetCase{"pointAndOffset",
                          [] {
                              // The helpers build named targets only, so a target made from a bare
                              // point is put together here.
                              UserTarget target(Point{10, 10});
                              target.offset = {2, 3};
                              return target;
                          }(),
                          {12, 13}},
        LocatedTargetCase{"buttonTitle", named("Done"), {260, 555}},
        LocatedTargetCase{"labelText", named("Ready"), {500, 557}},
        LocatedTargetCase{"titleInAScrollView", inScope("Row 1", "Quorvane.list"), {320, 657}},
        LocatedTargetCase{"scopeTellsApart", inScope("Same", "Quorvane.group"), {370, 547}},
        LocatedTargetCase{"windowAsScope", inScope("Done", "Quorvane.views"), {260, 555}},
        LocatedTargetCase{"scopeOverTheMenuBar", inScope("Pop", "Quorvane.views"), {582.5, 557}}),
    [](const ::testing::TestParamInfo<LocatedTargetCase>& tested) { return tested.param.name; });

// `message` is compared with the whole text of the error, so a change of wording in the lookup has
// to be repeated in the table.
struct RefusedTargetCase {
    std::string name;
    UserTarget target;
    std::string message;
    friend void PrintTo(const RefusedTargetCase& c, std::ostream* out) { *out << c.name; }
};

class RefusedTargetTest : public TargetLookupTest,
                          public ::testing::WithParamInterface<RefusedTargetCase> {};

TEST_P(RefusedTargetTest, IsRefusedBeforeAnythingHappens) {
    showLookupViews();
    // Noted before the first attempt, since a refused action must not even move the pointer.
    const Point pointer = world().pointer();
    // The three actions run one after another on the same desktop, and the checks after the loop
    // cover them together: no click recorded, no scrolling, no mouse button left down by the
    // refused press.
    for (const auto& act : std::vector<std::function<void()>>{
             [&] { user().click(GetParam().target); }, [&] { user().press(GetParam().target); },
             [&] { user().scroll(GetParam().target, 10); }}) {
        try {
            act();
            // Reached only if the action was carried out. It records a failure without leaving the
            // loop, so the remaining actions are still tried.
            ADD_FAILURE() << "done";
        } catch (const UserActionError& error) {
            EXPECT_EQ(error.what(), GetParam().message);
        }
    }
    EXPECT_EQ(world().pointer(), pointer);
    EXPECT_TRUE(rowsClicked.empty());
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(scrollPosition(), (Point{0, 0}));
    EXPECT_EQ(desktop().inputEvents().pressedMouseButtons(), 0u);
}

// Ends the messages for an ambiguous name. The message for an ambiguous scope goes without it, as
// the last case below shows.
const std::string ambiguityHint =
    " (tell them apart with in SCOPE, the identifier of a view or window around the one meant)";

// Row 3 starts at y = 717, below the list's end at 697, so it is scrolled out; the outside view
// starts at x = 610, past the window's edge at 600. GoogleTest needs the case names to be unique
// and made of letters, digits or underscores, as they become part of the test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedTargetTest,
    ::testing::Values(
        RefusedTargetCase{"scrolledOut", named("Quorvane.row.3"),
                          "\"Quorvane.row.3\" is scrolled out of view"},
        RefusedTargetCase{"scrolledOutInScope", inScope("Row 9", "Quorvane.list"),
                          "\"Row 9\" in \"Quorvane.list\" is scrolled out of view"},
        RefusedTargetCase{"pastTheWindow", named("Quorvane.outside"),
                          "\"Quorvane.outside\" lies outside its window"},
        RefusedTargetCase{"twoTitles", named("Same"),
                          "\"Same\" is ambiguous: 2 views have that title" + ambiguityHint},
        RefusedTargetCase{
            "twoIdentifiers", named("Quorvane.twin"),
            "\"Quorvane.twin\" is ambiguous: 2 views have that accessibility identifier" +
                ambiguityHint},
        RefusedTargetCase{"notInTheScope", inScope("Done", "Quorvane.list"),
                          "nothing called \"Done\" is on screen in \"Quorvane.list\""},
        RefusedTargetCase{
            "noSuchScope", inScope("Done", "Quorvane.nowhere"),
            "no view or window with the identifier \"Quorvane.nowhere\" is on screen to "
            "look in"},
        RefusedTargetCase{
            "ambiguousScope", inScope("Done", "Quorvane.twin"),
            "\"Quorvane.twin\" is ambiguous as a scope: 2 views have that accessibility "
            "identifier"}),
    [](const ::testing::TestParamInfo<RefusedTargetCase>& tested) { return tested.param.name; });

TEST_F(TargetLookupTest, AClickOrPressLandsOnThePartThatShows) {
    showLookupViews();
    // Half of row 2 is hidden, so the click has to aim at y = 687, inside the shown half.
    user().click("Quorvane.row.2");
    user().press(inScope("Row 1", "Quorvane.list"));
    // A button acts on the release, so row 1 is recorded only after this.
    user().release();
    EXPECT_EQ(rowsClicked, (std::vector<int>{2, 1}));
    // Row 3 covers 120 to 160 in the document. Scrolled by 100, the list shows 100 to 200, and the
    // row is whole.
    user().scroll("Quorvane.list", 100);
    user().click("Quorvane.row.3");
    EXPECT_EQ(rowsClicked, (std::vector<int>{2, 1, 3})) << "scrolled into view";
    // The group's right anchor is x = 419 and the offset makes it 417. The button filling the
    // group takes the click, although the target names the group.
    user().click(named("Quorvane.group", Anchor::right, {-2, 0}));
    user().click(inScope("Same", "Quorvane.group"));
    EXPECT_EQ(clicked, (std::vector<std::string>{"Same", "Same"}));
}

// The menu bar comes before titles: the extra's title wins unless a scope says otherwise.
TEST_F(TargetLookupTest, AStatusItemComesBeforeATitleAndAScopeTellsThemApart) {
    showLookupViews();
    user().click("Pop");
    EXPECT_EQ(world().popups().size(), 1u) << "the extra's popup";
    EXPECT_TRUE(clicked.empty());
    // The popup from the first click is still open here; this one click both closes it and presses
    // the window's button.
    user().click(inScope("Pop", "Quorvane.views"));
    EXPECT_EQ(clicked, (std::vector<std::string>{"Pop"}));
    EXPECT_TRUE(world().popups().empty()) << "a click elsewhere closed it";
}

TEST_F(TargetLookupTest, TwoExtrasOfOneTitleAreAmbiguous) {
    showLookupViews();
    ScenarioExtra twin;
    twin.title = "Menu";
    // Process 320 already has an extra titled "Menu", so the name now fits two status items.
    world().addExtra(320, twin);
    env.runUntilIdle();
    try {
        user().click("Menu");
        ADD_FAILURE() << "clicked";
    } catch (const UserActionError& error) {
        EXPECT_EQ(error.what(),
                  "\"Menu\" is ambiguous: 2 status items have that identifier, title or autosave "
                  "name" +
                      ambiguityHint);
    }
    EXPECT_TRUE(world().popups().empty());
    // frameOf() answers for a row that a click would refuse, as being scrolled out matters only
    // when the user has to point at it.
    EXPECT_TRUE(user().frameOf("Quorvane.row.3")) << "its frame is there, scrolled out or not";
}

}  // namespace
}  // namespace quorvane::sim::test
