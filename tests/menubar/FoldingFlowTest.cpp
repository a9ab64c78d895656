// Folding on the simulated desktop, as a user sees it: what goes off the menu bar and comes
// back, the boundary on the wrong side, display changes, and the system laying the bar out
// again after the position table changed.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/PropertyList.h"
#include "items/NativeMenuError.h"
#include "menubar/MenuBarTestSupport.h"

namespace quorvane::test {
namespace {

using Calls = std::vector<std::string>;

// Other applications' extras by where they sit relative to this application's items.
struct Sections {
    std::vector<std::string> hidden;
    std::map<std::string, Rect> visible;
};

// Helpers that read the simulated desktop itself rather than the controller's own idea of it, so a
// test compares what is on the bar with what the controller claims.
class FoldingTest : public MenuBarTest {
  protected:
    // Call this while unfolded: a folded item is off screen and would be skipped, which leaves
    // `hidden` empty.
    Sections sections() {
        const Rect boundary = item("Boundary").frame;
        const Rect toggle = item("Toggle").frame;
        Sections result;
        for (const sim::PlacedItem& placed : world().statusItems()) {
            if (placed.own || !placed.onScreen) {
                continue;
            }
            // An item counts only when it clears the anchor completely. Extras between the
            // boundary and the toggle end up in neither list.
            if (placed.frame.maxX() <= boundary.minX()) {
                result.hidden.push_back(placed.key);
            } else if (placed.frame.minX() >= toggle.maxX()) {
                result.visible[placed.key] = placed.frame;
            }
        }
        return result;
    }
    // Other applications' extras on a display, left to right.
    std::vector<std::string> extrasShown() {
        world().layoutIfNeeded();
        std::vector<std::string> keys;
        for (const sim::PlacedItem& placed : world().statusItems()) {
            if (!placed.own && placed.onScreen) {
                keys.push_back(placed.key);
            }
        }
        return keys;
    }
    // An unknown key fails the test instead of passing as "off", so a misspelt key cannot make a
    // check succeed.
    bool offEveryDisplay(const std::string& key) {
        world().layoutIfNeeded();
        for (const sim::PlacedItem& placed : world().statusItems()) {
            if (placed.key == key) {
                return !placed.onScreen && !placed.screen;
            }
        }
        ADD_FAILURE() << "no item " << key;
        return false;
    }
    // Reads what the shelf recorded, not the bar, so the titles are still available once the items
    // are folded away.
    std::vector<std::string> observedHiddenTitles() {
        std::vector<std::string> titles;
        for (const auto& observed : shelf().observed) {
            if (observed.section == NativeMenuSection::hidden) {
                titles.push_back(observed.title);
            }
        }
        return titles;
    }
};

struct FoldCase {
    std::string name;
    // A function rather than a string, so the scenario is built inside the test that uses it and
    // not when the tests are registered.
    std::function<std::string()> scenario;
    std::vector<std::string> hiddenTitles;
    friend void PrintTo(const FoldCase& c, std::ostream* out) { *out << c.name; }
};

class FoldCases : public FoldingTest, public testing::WithParamInterface<FoldCase> {};

TEST_P(FoldCases, FoldingPushesTheHiddenItemsOffAndUnfoldingBringsThemBack) {
    start(GetParam().scenario());
    const Sections before = sections();
    const auto shownBefore = extrasShown();
    // With nothing hidden the loop over the hidden keys below would pass without checking
    // anything.
    ASSERT_FALSE(before.hidden.empty());

    beginUsingShelf();
    ASSERT_TRUE(controller().folded().get());
    EXPECT_EQ(observedHiddenTitles(), GetParam().hiddenTitles) << "read before folding";
    for (const auto& key : before.hidden) {
        EXPECT_TRUE(offEveryDisplay(key)) << key;
    }
    // Folding may push items out on the left only, so the visible ones must keep their exact
    // frames. A key that is missing yields an empty place, which differs from any frame and fails.
    auto places = placesByKey();
    for (const auto& [key, frame] : before.visible) {
        EXPECT_EQ(places[key], frame) << key;
    }

    // Arranging needs every item within reach, so it unfolds. The full list, order included, must
    // match the one from before the fold.
    controller().setArranging(true);
    env.runUntilIdle();
    EXPECT_EQ(extrasShown(), shownBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, FoldCases,
    testing::Values(FoldCase{"laptopWithCameraHousing",
                             laptopWithOwnItems,
                             {"Game Mode", "CleanShot X", "3", "OneDrive\nUp to date",
                              "Amphetamine", "Rectangle", "Zoom"}},
                    FoldCase{"twoDisplays", twoDisplaysWithOwnItems, {"3", "Amphetamine"}},
                    FoldCase{"olderSystem", olderSystemWithOwnItems, {"3", "Zoom"}}),
    [](const auto& named) { return named.param.name; });

TEST_F(FoldingTest, FoldHoldsWhenTheItemsMoveToTheWiderDisplay) {
    start(twoDisplaysWithOwnItems());
    const Sections before = sections();
    beginUsingShelf();
    // The status items go to the 2560-point display; the five spacers cover it.
    world().setMenuBarScreen(1);
    // Nothing asks for another fold after the move: the spacers already in place have to keep the
    // items off the new display.
    env.runUntilIdle();
    EXPECT_EQ(item("Toggle").screen, 1);
    for (const auto& key : before.hidden) {
        EXPECT_TRUE(offEveryDisplay(key)) << key;
    }
}

// Smaller weights lie further right, so 121 lands right of the toggle's 125. The toggle is then on
// the side that folding pushes out, which is why the fold has to be refused.
TEST_F(FoldingTest, BoundaryRightOfTheToggleShowsTheDividerInsteadOfFolding) {
    // The boundary's weight puts it right of the toggle.
    start(withPositions(
        sampleScenario("laptop"),
        {{togglePosition, 125}, {spacerPosition(0), 184.5}, {boundaryPosition, 121}}));
    const auto shownBefore = extrasShown();
    beginUsingShelf();
    EXPECT_FALSE(controller().folded().get());
    EXPECT_TRUE(controller().manualDivider().get());
    EXPECT_EQ(orderWarnings, 1);
    EXPECT_EQ(extrasShown(), shownBefore) << "nothing was pushed away";
    EXPECT_EQ(item("Boundary").frame.width, 16) << "the divider's line shows";

    controller().foldNative();
    EXPECT_EQ(orderWarnings, 2) << "each refused fold tells the user";
}

TEST_F(FoldingTest, DividerDraggedRightOfTheToggleRefusesAndFoldsOnceMovedBack) {
    start(olderSystemWithOwnItems());
    const Point toggle = centreOf("Toggle");
    world().commandDrag(centreOf("Boundary"), {toggle.x + 30, toggle.y});
    env.runUntilIdle();
    // Confirms that the drag really put the divider on the wrong side; otherwise the refusal below
    // would prove nothing.
    ASSERT_GT(item("Boundary").frame.minX(), item("Toggle").frame.maxX());

    beginUsingShelf();
    EXPECT_FALSE(controller().folded().get());
    EXPECT_TRUE(controller().manualDivider().get());
    EXPECT_EQ(orderWarnings, 1);

    // The drop point is 2 points inside Rectangle's left edge, well left of the toggle, so Zoom
    // ends up on the hidden side again.
    const Rect rectangle = placesByKey()["status:com.knollsoft.Rectangle::Item-0"].value();
    world().commandDrag(centreOf("Boundary"), {rectangle.minX() + 2, toggle.y});
    env.runUntilIdle();
    ASSERT_LT(item("Boundary").frame.maxX(), item("Toggle").frame.minX());
    // The fold that succeeds also has to clear the manual divider, and the warning count stays at
    // the 1 of the earlier refusal.
    controller().foldNative();
    EXPECT_TRUE(controller().folded().get());
    EXPECT_FALSE(controller().manualDivider().get());
    EXPECT_EQ(orderWarnings, 1);
    EXPECT_TRUE(offEveryDisplay("status:us.zoom.xos::Item-0"));
}

TEST_F(FoldingTest, FoldingWhenFoldedChangesNothing) {
    start(laptopWithOwnItems());
    beginUsingShelf();
    // Counts notifications, not just the final value: an unfold followed by a new fold would end
    // in the same state but still be seen here.
    int changes = 0;
    auto watch = controller().folded().observe([&](bool) { ++changes; });
    controller().foldNative();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(orderWarnings, 0);
}

TEST_F(FoldingTest, SameScreenFramesChangeNothing) {
    start(laptopWithOwnItems());
    beginUsingShelf();
    shelf().takeCalls();
    const auto places = placesByKey();
    EXPECT_FALSE(controller().screensChanged());
    // Gives delayed work five simulated seconds to show up; checking right after the call would
    // miss a preparation that starts late.
    env.fastForwardBy(seconds(5));
    EXPECT_TRUE(shelf().calls.empty());
    EXPECT_TRUE(controller().folded().get());
    EXPECT_EQ(controller().spacers().size(), 1u);
    EXPECT_EQ(placesByKey(), places);
}

sim::ScenarioScreen laptopScreen() {
    return {"Built-in Retina Display", Rect(0, 0, 1728, 1117), 32, 200};
}
// Starts at x = 1728, exactly where the laptop's frame ends, so the two displays lie side by side
// without a gap.
sim::ScenarioScreen externalScreen() {
    return {"Studio Display", Rect(1728, 0, 2560, 1440), std::nullopt, std::nullopt};
}

TEST_F(FoldingTest, NewScreensUnfoldAddSpacersAndFoldAgain) {
    start(laptopWithOwnItems());
    beginUsingShelf();
    shelf().takeCalls();

    world().setScreens({laptopScreen(), externalScreen()});
    // The desktop settles first, so the controller reads the new frames when it is told about
    // them.
    env.runUntilIdle();
    ASSERT_TRUE(controller().screensChanged());
    // Exactly one call: the shelf is interrupted, and nothing is observed again until the new
    // preparation has run.
    EXPECT_EQ(shelf().takeCalls(), Calls{"interrupt"});
    EXPECT_FALSE(controller().folded().get());
    EXPECT_TRUE(item("3").onScreen) << "unfolded at once";
    // 764 points right of the housing give a length of 550; the 2560-point display takes 4.
    ASSERT_EQ(controller().spacers().size(), 4u);
    EXPECT_EQ(controller().spacers()[3]->autosaveName(), "Segment-3");
    EXPECT_EQ(controller().screenFrames().size(), 2u);

    EXPECT_TRUE(controller().isPreparing());
    finishPreparing();
    EXPECT_TRUE(controller().folded().get());

    // Spacers stay when the display goes again.
    world().setScreens({laptopScreen()});
    env.runUntilIdle();
    ASSERT_TRUE(controller().screensChanged());
    finishPreparing();
    // The laptop alone needs one spacer, yet the count stays at 4.
    EXPECT_EQ(controller().spacers().size(), 4u);
    EXPECT_TRUE(controller().folded().get());
}

// Here the boundary does the pushing alone: its length of 10000 exceeds even the 5120-point
// display, so a wider screen needs no extra item.
TEST_F(FoldingTest, OlderSystemsNeverGetSpacers) {
    start(olderSystemWithOwnItems());
    world().setScreens({{"Wide", Rect(0, 0, 5120, 1440), std::nullopt, std::nullopt}});
    env.runUntilIdle();
    ASSERT_TRUE(controller().screensChanged());
    finishPreparing();
    EXPECT_TRUE(controller().spacers().empty());
    EXPECT_EQ(controller().boundary()->length(), 10000);
}

// A preparation ends in a fold, which would take the items away while the user is moving them.
TEST_F(FoldingTest, ScreenChangeWhileArrangingDoesNotPrepare) {
    start(laptopWithOwnItems());
    controller().setArranging(true);
    world().setScreens({laptopScreen(), externalScreen()});
    env.runUntilIdle();
    ASSERT_TRUE(controller().screensChanged());
    EXPECT_FALSE(controller().isPreparing());
}

TEST_F(FoldingTest, ScreenChangeCancelsAPreparation) {
    start(laptopWithOwnItems());
    // Calls the controller directly, because the fixture's helper of the same name would run the
    // preparation to its end and leave nothing to cancel.
    controller().beginUsingShelf();
    env.fastForwardBy(seconds(0.1));
    world().setScreens({laptopScreen(), externalScreen()});
    env.runUntilIdle();
    ASSERT_TRUE(controller().screensChanged());
    // The new preparation starts from scratch: its wait begins now.
    EXPECT_TRUE(controller().isPreparing());
    // This is 0.25 seconds after the first start but only 0.15 after the second. A timer left over
    // from the cancelled preparation could fold too early here.
    env.fastForwardBy(seconds(0.15));
    EXPECT_FALSE(controller().folded().get());
    finishPreparing();
    EXPECT_TRUE(controller().folded().get());
    // The calls were not cleared since the start, so a single "observe" shows that the cancelled
    // preparation never got as far as reading the items.
    EXPECT_EQ(std::count(shelf().calls.begin(), shelf().calls.end(), "observe"), 1);
}

// ---------------------------------------------------------------------------------------------
// Laying the bar out again

class RelayoutTest : public FoldingTest {
  protected:
    // Moves an extra in the system's position table file, as a table edit does.
    void setWeight(const std::string& key, double weight) {
        const auto file = world().positionFile();
        // Reads and rewrites the whole file, so the other weights survive. The desktop is not
        // told; a test has to trigger the new layout itself.
        auto contents = PropertyList::readFile(file);
        contents.dictionary()["TrailingItemPreferredPositions"].dictionary()[key] =
            PropertyList(weight);
        contents.writeFile(file, PropertyList::Format::binary);
    }
    Task<void> refresh(std::exception_ptr* failure) {
        // Keeps the exception for the test to inspect, cancellation included. Destroying the
        // suspended coroutine runs destructors but no catch block, so `failure` then stays empty.
        // It must outlive the task.
        try {
            co_await controller().refreshNativePositions();
        } catch (...) {
            *failure = std::current_exception();
        }
    }
};

const std::string zoomKey = "status:us.zoom.xos::Item-0";

TEST_F(RelayoutTest, NudgeMakesTheSystemReadTheEditedTable) {
    start(laptopWithOwnItems());
    setWeight(zoomKey, 105);  // right of the toggle
    env.runUntilIdle();
    EXPECT_FALSE(item("Toggle").frame.maxX() <= placesByKey()[zoomKey]->minX())
        << "editing the file alone changes nothing";

    controller().nudgeNativeLayout();
    // The refresh has two waits. At 0.07 seconds the first is over and the changed length is in
    // place; 0.02 later the second is over too and the original length is back.
    env.fastForwardBy(seconds(0.07));
    EXPECT_EQ(controller().toggle()->length(), 24) << "a fixed length as wide as the toggle";
    env.fastForwardBy(seconds(0.02));
    EXPECT_EQ(controller().toggle()->length(), platform::squareStatusItemLength);
    // Stops here if the item has no place, before the next line dereferences it.
    ASSERT_TRUE(placesByKey()[zoomKey]);
    EXPECT_GE(placesByKey()[zoomKey]->minX(), item("Toggle").frame.maxX());
}

TEST_F(RelayoutTest, ToggleLengthIsPutBackHoweverTheRefreshEnds) {
    start(laptopWithOwnItems());
    std::exception_ptr failure;
    // Cancelled during the second wait.
    auto task = env.start(refresh(&failure));
    env.fastForwardBy(seconds(0.07));
    ASSERT_EQ(controller().toggle()->length(), 24);
    task.cancel();
    env.runUntilIdle();
    EXPECT_EQ(controller().toggle()->length(), platform::squareStatusItemLength);
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), CancellationError);

    // Freed before it could resume.
    failure = nullptr;
    task = env.start(refresh(&failure));
    env.fastForwardBy(seconds(0.07));
    ASSERT_EQ(controller().toggle()->length(), 24);
    // Dropping the handle destroys the coroutine where it is suspended. The length is checked
    // without running the loop, so it has to be put back during destruction and not by a later
    // step.
    task = TaskHandle();
    EXPECT_EQ(controller().toggle()->length(), platform::squareStatusItemLength);

    // A nudge replacing a running one.
    controller().nudgeNativeLayout();
    env.fastForwardBy(seconds(0.07));
    // Replacing the nudge must restore the length before the new one reads it. Otherwise the new
    // nudge would take 24 for the original and put that back at the end, which the last check
    // would catch.
    controller().nudgeNativeLayout();
    EXPECT_EQ(controller().toggle()->length(), platform::squareStatusItemLength);
    env.fastForwardBy(seconds(1));
    EXPECT_EQ(controller().toggle()->length(), platform::squareStatusItemLength);
}

TEST_F(RelayoutTest, LengthChangesEvenWhenItEqualsTheWidth) {
    start(laptopWithOwnItems());
    // The toggle is 24 wide, so setting 24 again would change nothing and the system would not lay
    // the bar out. The refresh uses 25 instead, then returns to the 24 set here, not to the square
    // length.
    controller().toggle()->setLength(24);
    std::exception_ptr failure;
    auto task = env.start(refresh(&failure));
    env.fastForwardBy(seconds(0.07));
    EXPECT_EQ(controller().toggle()->length(), 25);
    env.fastForwardBy(seconds(0.02));
    EXPECT_EQ(controller().toggle()->length(), 24);
    EXPECT_FALSE(failure);
}

TEST_F(RelayoutTest, RefreshWithoutAToggleFailsWithAnchors) {
    start(laptopWithOwnItems());
    controller().removeItems();
    std::exception_ptr failure;
    auto task = env.start(refresh(&failure));
    // Waits for the task itself rather than a fixed time, so `failure` is final when it is read.
    env.runUntil([&] { return task.isFinished(); });
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const NativeMenuError& error) {
        EXPECT_EQ(error.which(), NativeMenuError::Case::anchors);
    }
    controller().nudgeNativeLayout();
    env.fastForwardBy(seconds(1));
    EXPECT_TRUE(controller().nudgeTask().isFinished());
    EXPECT_FALSE(controller().nudgeTask().failure()) << "the nudge ignores the failure";
    EXPECT_EQ(controller().toggle()->length(), platform::squareStatusItemLength);
}

TEST_F(FoldingTest, FoldedAndIdleNothingWakesTheApplication) {
    start(laptopWithOwnItems());
    beginUsingShelf();
    shelf().takeCalls();
    EXPECT_EQ(env.pendingTaskCount(), 0u) << "no timer, no posted work";
    // Taken once setup has gone quiet, so the counts cover only the idle time. Equal counts after
    // 600 simulated seconds also rule out wake-ups that did no work, which an empty task queue
    // alone would not show.
    const RunLoop::Activity before = env.loop().activity();
    env.fastForwardBy(seconds(600));
    EXPECT_EQ(env.loop().activity(), before)
        << "no timer fired, no work ran, nothing woke the loop";
    EXPECT_EQ(env.pendingTaskCount(), 0u);
    EXPECT_TRUE(shelf().calls.empty());
    EXPECT_TRUE(controller().blankClick().isWatching()) << "only the tap listens";
}

}  // namespace
}  // namespace quorvane::test
