/*
 * Drives the menu bar controller on a simulated desktop and checks the state it exposes, the items
 * it places and the calls it makes on its shelf. Each test calls start first, because controller()
 * and shelf() dereference pointers that are null until then. Time is virtual, so fastForwardBy
 * decides exactly which timed step has been reached when a check runs. The recording shelf appends
 * one word per call, and takeCalls returns the list and empties it, so an expected list covers
 * just what happened since the previous take. The controller's own beginUsingShelf merely starts a
 * preparation, while the fixture's method of the same name also waits for it to end, and tests
 * pick between them to look during or after it.
 */
#include "menubar/MenuBarController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menubar/MenuBarTestSupport.h"

namespace quorvane::test {
namespace {

using platform::MouseButton;
namespace flags = platform::eventFlags;
using Calls = std::vector<std::string>;

// Checks three desktops in turn: one spacer on the laptop, five on two displays, none on the older
// system. Names are matched by index because the sample position tables are keyed by them, so a
// renamed item would lose its given place.
TEST_F(MenuBarTest, ItemsInTheirOrderWithNamesIdentifiersAndLengths) {
    start(laptopWithOwnItems());
    auto& c = controller();
    ASSERT_EQ(c.spacers().size(), 1u) << "the laptop takes one spacer";
    EXPECT_EQ(c.toggle()->autosaveName(), "Toggle");
    EXPECT_EQ(c.spacers()[0]->autosaveName(), "Segment-0");
    EXPECT_EQ(c.boundary()->autosaveName(), "Boundary");
    EXPECT_EQ(c.toggle()->button()->accessibilityIdentifier(), "Quorvane.toggle");
    EXPECT_EQ(c.spacers()[0]->button()->accessibilityIdentifier(), "Quorvane.space");
    EXPECT_EQ(c.boundary()->button()->accessibilityIdentifier(), "Quorvane.boundary");
    EXPECT_TRUE(c.toggle()->button()->isAccessibilityElement());
    EXPECT_FALSE(c.spacers()[0]->button()->isAccessibilityElement());
    EXPECT_TRUE(c.spacers()[0]->isVisible());
    EXPECT_EQ(c.toggle()->length(), platform::squareStatusItemLength);
    EXPECT_EQ(c.spacers()[0]->length(), 0);
    EXPECT_EQ(c.boundary()->length(), 1) << "unfolded: a hairline";
    EXPECT_FALSE(c.folded().get());
    EXPECT_FALSE(c.manualDivider().get());
    EXPECT_FALSE(c.isPreparing()) << "shelf mode is begun by the application, not at creation";
    EXPECT_EQ(c.screenFrames(), std::vector<Rect>{Rect(0, 0, 1728, 1117)});

    // Starting again destroys the previous controller, so the reference c is dead from here on and
    // the later checks fetch controller() anew.
    start(twoDisplaysWithOwnItems());
    ASSERT_EQ(controller().spacers().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(controller().spacers()[i]->autosaveName(), "Segment-" + std::to_string(i));
    }

    start(olderSystemWithOwnItems());
    EXPECT_TRUE(controller().spacers().empty()) << "no spacers before 27.0.0";
}

// Shows that the room an item takes equals its length once the padding is gone, first for the
// controller's own items and then for one made directly on the status bar.
TEST_F(MenuBarTest, PlaceholderPaddingIsRemovedFromTheTinyItemsWhileOpen) {
    start(laptopWithOwnItems());
    beginUsingShelf();
    // Arranging undoes the fold that beginUsingShelf has just made, which brings the boundary back
    // to its unfolded length of 1.
    controller().setArranging(true);
    env.runUntilIdle();
    // Spacer and boundary take no more room than their lengths.
    EXPECT_EQ(item("Segment-0").frame.width, 0);
    EXPECT_EQ(item("Boundary").frame.width, 1);

    // A tiny item of the system's own making keeps its padding until it is removed.
    auto tiny = platform_->statusBar.statusItem(2);
    env.runUntilIdle();
    // The item was made with length 2 but its window is 10 wide, so 8 of that is padding; the
    // removal below brings it to 2.
    EXPECT_EQ(tiny->button()->window()->frame().width, 10);
    MenuBarController::removePlaceholderPadding(*tiny);
    env.runUntilIdle();
    EXPECT_EQ(tiny->button()->window()->frame().width, 2);
    // The test made this item itself, outside the controller, so it also takes it away.
    platform_->statusBar.removeStatusItem(tiny);
}

// One click and what must follow from it. The cases are filled by position, so a field added or
// moved here shifts the meaning of each list below.
struct PressCase {
    std::string name;
    std::string item;
    platform::EventFlags flags = 0;
    MouseButton button = MouseButton::left;
    bool shelfOpen = false;
    // Runs a whole preparation before the click, so that the click meets a bar that is already
    // folded.
    bool foldFirst = false;
    Calls calls;
    std::vector<std::string> menus;
    // Whether a preparation is under way straight after the click. It is expected when the click
    // opens the shelf on an unfolded bar, and not when the bar is folded, the shelf is closed or a
    // menu is shown.
    bool prepares = false;
    friend void PrintTo(const PressCase& c, std::ostream* out) { *out << c.name; }
};

class PressCases : public MenuBarTest, public testing::WithParamInterface<PressCase> {};

TEST_P(PressCases, ClicksOnTheItems) {
    const PressCase& c = GetParam();
    start(laptopWithOwnItems());
    if (c.foldFirst) {
        beginUsingShelf();
        ASSERT_TRUE(controller().folded().get());
    }
    if (c.shelfOpen) {
        // Opened directly and not by a click, so no preparation is started that would blur the
        // later isPreparing check.
        shelf().show(controller(), std::nullopt);
    }
    // Drops what the setup recorded, "observe" from folding first or "show" from opening the
    // shelf, leaving just the calls of the click.
    shelf().takeCalls();
    clickOn(c.item, c.flags, c.button);
    EXPECT_EQ(shelf().takeCalls(), c.calls);
    EXPECT_EQ(menusShown, c.menus);
    // Running until idle does not use up the preparation's 0.16 s wait, so one begun by the click
    // is still visible here.
    EXPECT_EQ(controller().isPreparing(), c.prepares);
}

// The two left clicks on an open shelf differ: the toggle closes it and stops, while the boundary
// interrupts it and shows it again. That interrupt hides the panel without recording "close",
// hence the list "interrupt", "show". A control-click counts as a right click and leaves an open
// shelf alone. The case names become test names, which must be made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Laptop, PressCases,
                         testing::Values(PressCase{"toggleOpensTheShelf",
                                                   "Toggle",
                                                   0,
                                                   MouseButton::left,
                                                   false,
                                                   false,
                                                   {"interrupt", "show"},
                                                   {},
                                                   true},
                                         PressCase{"toggleOnlyClosesAnOpenShelf",
                                                   "Toggle",
                                                   0,
                                                   MouseButton::left,
                                                   true,
                                                   false,
                                                   {"close"},
                                                   {},
                                                   false},
                                         PressCase{"toggleWhileFoldedOnlyOpens",
                                                   "Toggle",
                                                   0,
                                                   MouseButton::left,
                                                   false,
                                                   true,
                                                   {"interrupt", "show"},
                                                   {},
                                                   false},
                                         PressCase{"boundaryAlwaysShowsTheShelf",
                                                   "Boundary",
                                                   0,
                                                   MouseButton::left,
                                                   true,
                                                   false,
                                                   {"interrupt", "show"},
                                                   {},
                                                   true},
                                         PressCase{"toggleRightClickShowsTheMenu",
                                                   "Toggle",
                                                   0,
                                                   MouseButton::right,
                                                   false,
                                                   false,
                                                   {},
                                                   {"Quorvane.toggle"},
                                                   false},
                                         PressCase{"toggleControlClickShowsTheMenu",
                                                   "Toggle",
                                                   flags::control,
                                                   MouseButton::left,
                                                   true,
                                                   false,
                                                   {},
                                                   {"Quorvane.toggle"},
                                                   false},
                                         PressCase{"boundaryRightClickShowsTheMenu",
                                                   "Boundary",
                                                   0,
                                                   MouseButton::right,
                                                   false,
                                                   false,
                                                   {},
                                                   {"Quorvane.boundary"},
                                                   false},
                                         // From 27.0.0 on the system no longer keeps
                                         // command-clicks for dragging items: a plain toggle.
                                         PressCase{"toggleCommandClickActsAsAClick",
                                                   "Toggle",
                                                   flags::command,
                                                   MouseButton::left,
                                                   false,
                                                   false,
                                                   {"interrupt", "show"},
                                                   {},
                                                   true}),
                         [](const auto& named) { return named.param.name; });

// Clearing the action replaces the one the fixture installed. The right click must then not fall
// back to what a left click does, which would record "interrupt" and "show" and begin a
// preparation.
TEST_F(MenuBarTest, ToggleWithoutAMenuActionDoesNothingOnARightClick) {
    start(laptopWithOwnItems());
    controller().setShowMenu(nullptr);
    clickOn("Toggle", 0, MouseButton::right);
    EXPECT_TRUE(shelf().takeCalls().empty());
    EXPECT_FALSE(controller().isPreparing());
}

struct ToggleLook {
    std::string name;
    bool shelfOpen;
    // The waiting version, or none. It selects the filled circle symbol and the reminder text,
    // while shelfOpen selects the chevron's direction and the label.
    std::optional<std::string> update;
    std::string symbol;
    friend void PrintTo(const ToggleLook& c, std::ostream* out) { *out << c.name; }
};

class ToggleLooks : public MenuBarTest, public testing::WithParamInterface<ToggleLook> {};

TEST_P(ToggleLooks, ImageAndTextsFollowTheShelfAndAWaitingUpdate) {
    const ToggleLook& c = GetParam();
    start(laptopWithOwnItems());
    // Set before the shelf's state is reported: both branches below end in shelfVisibilityChanged,
    // so the button is refreshed with the update and the visibility both in place.
    controller().setAvailableUpdate(c.update);
    if (c.shelfOpen) {
        shelf().show(controller(), std::nullopt);  // refreshes the toggle, as the shelf does
    } else {
        controller().shelfVisibilityChanged();
    }
    auto* button = controller().toggle()->button();
    const std::string label =
        c.shelfOpen ? strings.text("action.collapse") : strings.text("action.expand");
    const std::string help =
        c.update ? strings.format("update.reminder", {*c.update}) : strings.text("toggle.tip");
    ASSERT_TRUE(button->image());
    EXPECT_EQ(button->image()->kind(), platform::Image::Kind::symbol);
    EXPECT_EQ(button->image()->name(), c.symbol);
    // The tooltip is the label and the help on two lines. For "openWithUpdate" that is the
    // collapse text, then the reminder with 2.1 filled in; accessibility gets the same two texts
    // separately.
    EXPECT_EQ(button->toolTip(), label + "\n" + help);
    EXPECT_EQ(button->accessibilityLabel(), label);
    EXPECT_EQ(button->accessibilityHelp(), help);
}

// All four combinations of shelf and update, since each of the two inputs must change its own part
// of the look without disturbing the other.
INSTANTIATE_TEST_SUITE_P(
    States, ToggleLooks,
    testing::Values(ToggleLook{"closed", false, std::nullopt, "chevron.down"},
                    ToggleLook{"open", true, std::nullopt, "chevron.up"},
                    ToggleLook{"closedWithUpdate", false, "2.1", "chevron.down.circle.fill"},
                    ToggleLook{"openWithUpdate", true, "2.1", "chevron.up.circle.fill"}),
    [](const auto& named) { return named.param.name; });

// Walks one boundary button through its three states: unfolded with a label but no tooltip, folded
// with the expand text in both, and manual divider with a drawn image. The same button pointer is
// used throughout, so the controller must restyle the item in place.
TEST_F(MenuBarTest, BoundaryLooksFollowTheFoldState) {
    start(laptopWithOwnItems());
    auto* button = controller().boundary()->button();
    EXPECT_FALSE(button->image());
    EXPECT_EQ(button->toolTip(), std::nullopt);
    EXPECT_EQ(button->accessibilityLabel(), strings.text("boundary.label"));

    beginUsingShelf();
    ASSERT_TRUE(controller().folded().get());
    EXPECT_FALSE(button->image());
    EXPECT_EQ(button->toolTip(), strings.text("action.expand"));
    EXPECT_EQ(button->accessibilityLabel(), strings.text("action.expand"));

    // Enabling the divider has to unfold by itself; nothing else here does so.
    controller().enableManualDivider();
    EXPECT_FALSE(controller().folded().get());
    ASSERT_TRUE(button->image());
    EXPECT_EQ(button->image()->kind(), platform::Image::Kind::drawing);
    EXPECT_TRUE(button->image()->isTemplate());
    EXPECT_EQ(button->image()->size(), (Size{6, 16}));
    EXPECT_EQ(button->toolTip(), strings.text("boundary.tip"));
    EXPECT_EQ(button->accessibilityLabel(), strings.text("boundary.label"));
    // Wider than the 6 point image, and far from the hairline length of 1 that the boundary has
    // when unfolded without a divider.
    EXPECT_EQ(controller().boundary()->length(), 16);
}

TEST_F(MenuBarTest, TwoBeginningsInARowPrepareOnce) {
    start(laptopWithOwnItems());
    controller().beginUsingShelf();
    env.fastForwardBy(seconds(0.1));
    controller().beginUsingShelf();
    // The first preparation goes on: its wait ends 0.16 s after it began.
    env.fastForwardBy(seconds(0.07));
    // The clock stands at 0.1 + 0.07 = 0.17 s, past the first wait of 0.16 s. Had the second call
    // restarted the wait, it would end at 0.26 s and nothing would be recorded yet; had it started
    // another preparation alongside, a later "observe" could follow.
    EXPECT_EQ(shelf().takeCalls(), Calls{"observe"});
    EXPECT_TRUE(controller().folded().get());

    controller().beginUsingShelf();
    EXPECT_FALSE(controller().isPreparing()) << "nothing to prepare while folded";
}

TEST_F(MenuBarTest, ExpandedAnchorsComeFromTheItemWindows) {
    start(laptopWithOwnItems());
    const auto anchors = controller().expandedAnchors();
    ASSERT_TRUE(anchors);
    EXPECT_TRUE(anchors->isValid());
    EXPECT_EQ(anchors->boundary, item("Boundary").frame);
    EXPECT_EQ(anchors->toggle, item("Toggle").frame);
    EXPECT_EQ(anchors->display, Rect(0, 0, 1728, 1117));

    // Anchors need both the toggle and the boundary on screen, so hiding one of them must give no
    // anchors at all rather than a partly filled set.
    controller().boundary()->setVisible(false);
    env.runUntilIdle();
    EXPECT_FALSE(controller().expandedAnchors());
}

TEST_F(MenuBarTest, PreparationWaitsAMomentReadsThenFolds) {
    start(laptopWithOwnItems());
    controller().beginUsingShelf();
    // Just short of the 0.16 s wait, so any call recorded by now would mean the items were read
    // too early.
    env.fastForwardBy(seconds(0.15));
    EXPECT_TRUE(shelf().calls.empty()) << "the items settle first";
    finishPreparing();
    EXPECT_EQ(shelf().takeCalls(), Calls{"observe"});
    ASSERT_TRUE(shelf().hasSnapshot);
    // The snapshot also holds items of other sections, so the hidden ones are picked out before
    // comparing.
    std::vector<std::string> hidden;
    for (const auto& observed : shelf().observed) {
        if (observed.section == NativeMenuSection::hidden) {
            hidden.push_back(observed.title);
        }
    }
    // The order counts as well as the titles, and a title is kept whole, line break included.
    EXPECT_EQ(hidden,
              (std::vector<std::string>{"Game Mode", "CleanShot X", "3", "OneDrive\nUp to date",
                                        "Amphetamine", "Rectangle", "Zoom"}));
}

// With the shelf open when the preparation ends, the reading is followed by a second "show" so
// that the panel displays the new items. With it closed, "observe" stands alone, as in the test
// before.
TEST_F(MenuBarTest, AnOpenShelfIsShownTheFreshItems) {
    start(laptopWithOwnItems());
    clickOn("Toggle");
    EXPECT_EQ(shelf().takeCalls(), (Calls{"interrupt", "show"}));
    finishPreparing();
    EXPECT_EQ(shelf().takeCalls(), (Calls{"observe", "show"}));
}

// Without accessibility trust the items cannot be read, so observe is not called and hasSnapshot
// stays false. Folding must not depend on the reading, or the hidden section would stay open.
TEST_F(MenuBarTest, AFailedReadingStillFolds) {
    start(laptopWithOwnItems());
    world().setAccessibilityTrusted(false);
    beginUsingShelf();
    EXPECT_TRUE(controller().folded().get());
    EXPECT_FALSE(shelf().hasSnapshot);
}

TEST_F(MenuBarTest, ItemsWithoutWindowsAreAwaitedTwoSecondsThenFoldingGoesAhead) {
    start(laptopWithOwnItems());
    controller().toggle()->setVisible(false);
    env.runUntilIdle();
    const TimePoint begun = env.now();
    beginUsingShelf();
    // A hidden toggle never yields anchors, so the preparation uses its full allowance: the
    // opening 0.16 s and then settleLimit, about 2.16 s in all, before it goes on without them.
    EXPECT_GE(env.now() - begun, seconds(0.16) + MenuBarController::settleLimit);
    EXPECT_FALSE(controller().expandedAnchors());
    EXPECT_FALSE(shelf().hasSnapshot) << "no anchors, no reading";
    EXPECT_TRUE(controller().folded().get()) << "the order cannot be checked without the toggle";
}

// Arranging needs the real items in view, so entering it must stop a running preparation, block
// new ones and clear both the fold and the divider. Leaving it makes preparing possible again.
TEST_F(MenuBarTest, ArrangingCancelsThePreparationAndUnfolds) {
    start(laptopWithOwnItems());
    controller().beginUsingShelf();
    env.fastForwardBy(seconds(0.1));
    controller().setArranging(true);
    EXPECT_FALSE(controller().isPreparing());
    // Far longer than the opening wait and the settling limit together, so a preparation that
    // survived the cancellation would have recorded "observe" and folded by now.
    env.fastForwardBy(seconds(10));
    EXPECT_EQ(shelf().takeCalls(), Calls{"interrupt"});
    EXPECT_FALSE(controller().folded().get());

    controller().beginUsingShelf();
    EXPECT_FALSE(controller().isPreparing()) << "never prepared while arranging";
    // The shelf still opens by click while arranging; just the preparation that normally
    // accompanies it is left out.
    clickOn("Boundary");
    EXPECT_EQ(shelf().takeCalls(), (Calls{"interrupt", "show"}));
    EXPECT_FALSE(controller().isPreparing());

    controller().setArranging(false);
    beginUsingShelf();
    EXPECT_TRUE(controller().folded().get());

    controller().enableManualDivider();
    controller().setArranging(true);
    EXPECT_FALSE(controller().folded().get());
    EXPECT_FALSE(controller().manualDivider().get());
    // Back from the divider's 16 to the hairline.
    EXPECT_EQ(controller().boundary()->length(), 1);
}

// Cancels at two different waits: 0.1 s falls within the opening 0.16 s, and 0.2 s falls in the
// wait for the items to settle. A cancelled wait must end the whole preparation and not pass for a
// failed step, after which folding goes ahead.
TEST_F(MenuBarTest, ACancelledPreparationNeverFolds) {
    start(laptopWithOwnItems());
    // A reading that fails would still be followed by folding.
    world().setAccessibilityTrusted(false);
    for (const Duration cancelledAfter : {seconds(0.1), seconds(0.2)}) {
        // Without the toggle shown, it keeps waiting for the items to settle.
        controller().toggle()->setVisible(cancelledAfter < seconds(0.16));
        env.runUntilIdle();
        controller().beginUsingShelf();
        env.fastForwardBy(cancelledAfter);
        controller().setArranging(true);
        env.fastForwardBy(seconds(10));
        EXPECT_FALSE(controller().folded().get());
        // Nothing is prepared while arranging, so the next round needs it off to begin at all.
        controller().setArranging(false);
    }
}

// Entering arranging unfolds, but leaving it must not touch the fold, or the fold made after
// applying a layout would be lost.
TEST_F(MenuBarTest, LeavingArrangingKeepsAFoldMadeMeanwhile) {
    start(laptopWithOwnItems());
    controller().setArranging(true);
    controller().foldNative();  // the editor folds after applying a layout
    ASSERT_TRUE(controller().folded().get());
    controller().setArranging(false);
    EXPECT_TRUE(controller().folded().get());
}

// Exposure brings the hidden items on screen without changing the fold state: folded() stays true
// and blank clicks stay watched. Code that reads folded() therefore cannot take it to mean that
// the hidden items are out of sight.
TEST_F(MenuBarTest, ExposureShowsTheHiddenSectionWhileFolded) {
    start(laptopWithOwnItems());
    beginUsingShelf();
    ASSERT_FALSE(item("3").onScreen);
    controller().setExposure(true);
    controller().updateButtons();
    env.runUntilIdle();
    EXPECT_TRUE(item("3").onScreen);
    EXPECT_TRUE(controller().folded().get());
    EXPECT_TRUE(controller().blankClick().isWatching());
    EXPECT_EQ(item("Segment-0").frame.width, 0) << "the padding goes as when unfolded";

    // Ending the exposure is enough to hide the items again, since the fold beneath it was kept.
    controller().setExposure(false);
    controller().updateButtons();
    env.runUntilIdle();
    EXPECT_FALSE(item("3").onScreen);
}

TEST_F(MenuBarTest, FoldStateIsObservable) {
    start(laptopWithOwnItems());
    std::vector<bool> folds;
    std::vector<bool> dividers;
    auto foldWatch = controller().folded().observe([&](bool value) { folds.push_back(value); });
    auto dividerWatch =
        controller().manualDivider().observe([&](bool value) { dividers.push_back(value); });
    beginUsingShelf();
    controller().enableManualDivider();
    // Just the changes arrive: the initial false is not reported when observing starts, and each
    // change is reported once.
    EXPECT_EQ(folds, (std::vector<bool>{true, false}));
    EXPECT_EQ(dividers.back(), true);
}

TEST_F(MenuBarTest, RemovingTheItemsUnfoldsAndTakesThemAway) {
    start(laptopWithOwnItems());
    beginUsingShelf();
    // Leaves a nudge in progress when the items go, so that removal has to cope with unfinished
    // work.
    controller().nudgeNativeLayout();
    shelf().takeCalls();
    controller().removeItems();
    EXPECT_EQ(shelf().takeCalls(), Calls{"interrupt"});
    EXPECT_FALSE(controller().folded().get());
    EXPECT_FALSE(controller().blankClick().isWatching());
    env.runUntilIdle();
    for (const char* name : {"Toggle", "Segment-0", "Boundary"}) {
        EXPECT_FALSE(world().findItem(name)) << name;
    }
    EXPECT_TRUE(item("3").onScreen) << "the hidden items are back";
    // Gives leftover tasks time to show themselves; one that still reached the shelf would add a
    // call to the list.
    env.fastForwardBy(seconds(10));
    EXPECT_TRUE(shelf().calls.empty());
}

// Removes the items while a preparation and a nudge are both under way. At 0.07 s the preparation
// is inside its 0.16 s wait and the nudge has the toggle at 24.
TEST_F(MenuBarTest, RemovingTheItemsEndsTheirTasks) {
    start(laptopWithOwnItems());
    controller().beginUsingShelf();
    controller().nudgeNativeLayout();
    env.fastForwardBy(seconds(0.07));
    ASSERT_EQ(controller().toggle()->length(), 24) << "the nudge holds its temporary length";
    controller().removeItems();
    EXPECT_EQ(controller().toggle()->length(), platform::squareStatusItemLength)
        << "put back before the toggle went";
    env.fastForwardBy(seconds(10));
    // No "observe" follows the interrupt, which shows that the preparation ended with the items.
    EXPECT_EQ(shelf().takeCalls(), Calls{"interrupt"});
    EXPECT_FALSE(controller().folded().get());
}

// Wraps the refresh in a task that the environment can start and watch. The controller is held by
// reference, so it must outlive the task; the fixture keeps it until TearDown or the next start.
Task<void> awaitRefresh(MenuBarController& controller) {
    co_await controller.refreshNativePositions();
}

TEST_F(MenuBarTest, OverlappingRefreshesLeaveTheToggleAtItsRestingLength) {
    start(laptopWithOwnItems());
    controller().nudgeNativeLayout();
    env.fastForwardBy(seconds(0.01));
    // An awaited refresh (as the editor's) that looks while the nudge holds its length.
    const TaskHandle refresh = env.start(awaitRefresh(controller()));
    // The nudge began at 0 and the refresh at 0.01 s, so this is 0.075 s, when the two overlap.
    env.fastForwardBy(seconds(0.065));
    ASSERT_EQ(controller().toggle()->length(), 24) << "the nudge holds its temporary length";
    env.fastForwardBy(seconds(1));
    EXPECT_TRUE(refresh.isFinished());
    EXPECT_FALSE(refresh.failure());
    // A refresh that took the 24 it found for the resting length would put that back at its end
    // and leave the toggle there for good.
    EXPECT_EQ(controller().toggle()->length(), platform::squareStatusItemLength);
}

// Follows a click on an empty stretch of the menu bar through the shelf being closed, just
// dismissed and open. Only the first may open it, and only while the bar is folded.
TEST_F(MenuBarTest, BlankClickWhileFoldedOpensTheShelf) {
    start(laptopWithOwnItems());
    EXPECT_FALSE(controller().blankClick().isWatching()) << "only while folded";
    beginUsingShelf();
    ASSERT_TRUE(controller().blankClick().isWatching());
    shelf().takeCalls();
    world().click({600, 10});
    env.runUntilIdle();
    EXPECT_EQ(shelf().takeCalls(), (Calls{"interrupt", "show"}));
    EXPECT_FALSE(controller().isPreparing()) << "folded already";

    // The press that dismissed the shelf does not open it again.
    world().mouseDown({600, 10});
    // Closing between press and release stamps the dismissal time after the press, as when the
    // press itself dismisses the panel. The release must then add no "show" after this "close".
    shelf().closePanel();
    world().mouseUp({600, 10});
    env.runUntilIdle();
    EXPECT_EQ(shelf().takeCalls(), Calls{"close"});

    // Lets the dismissal recede, so that the next click counts as a new one and opens the shelf.
    env.fastForwardBy(seconds(1));
    world().click({600, 10});
    env.runUntilIdle();
    EXPECT_EQ(shelf().takeCalls(), (Calls{"interrupt", "show"}));
    world().click({600, 10});
    env.runUntilIdle();
    EXPECT_TRUE(shelf().takeCalls().empty()) << "the shelf is open already";

    controller().setArranging(true);
    EXPECT_FALSE(controller().blankClick().isWatching());
}

}  // namespace
}  // namespace quorvane::test
