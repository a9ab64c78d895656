// The shelf as a user meets it on the simulated desktop: the toggle opens it, a pick opens the
// hidden extra in whichever way works, and every temporary change is undone afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/PropertyList.h"
#include "items/NativeMenuError.h"
#include "shelf/ShelfFlowFixture.h"
#include "sim/input/Keyboard.h"

namespace quorvane::test {
namespace {

// Table order is falling weight, which is left to right on the menu bar: Stuck 230, Late 220,
// Menus 210, Pop 200. Shown at 50 lies right of the toggle at 100 and is not listed.
TEST_F(ShelfFlowTest, TheToggleListsTheHiddenExtrasInTableOrder) {
    start();
    beginUsingShelf();
    // Folding is what takes the hidden extras off the screen, so the check on Pop below means
    // something only when this holds.
    ASSERT_TRUE(controller().folded().get());
    EXPECT_FALSE(onScreen("pop"));
    clickToggle();
    env.runUntilIdle();
    ASSERT_TRUE(shelf().isPanelVisible());
    EXPECT_EQ(listedTitles(), (std::vector<std::string>{"Stuck", "Late", "Menus", "Pop"}));
    EXPECT_EQ(statusText(), std::nullopt);
}

TEST_F(ShelfFlowTest, WhileTheFirstReadingRunsTheShelfIsLoadingThenLists) {
    // Without the table there is nothing to list before the first reading.
    start(std::string(shelfFlowDesktop), TableAccess::missing);
    // The controller is called directly because the fixture's beginUsingShelf() would run the
    // reading to its end before the click.
    controller().beginUsingShelf();
    clickToggle();
    ASSERT_TRUE(shelf().isPanelVisible());
    EXPECT_TRUE(controller().isPreparing());
    EXPECT_TRUE(listedTitles().empty());
    EXPECT_EQ(statusText(), strings.text("shelf.loading"));

    // The panel stays open throughout: the end of the reading fills the list and removes the
    // loading text without another click.
    EXPECT_TRUE(env.runUntil([&] { return !controller().isPreparing(); }));
    env.runUntilIdle();
    EXPECT_TRUE(shelf().isPanelVisible());
    EXPECT_EQ(listedTitles(), (std::vector<std::string>{"Stuck", "Late", "Menus", "Pop"}));
    EXPECT_EQ(statusText(), std::nullopt);
}

// A remembered item is built from its table key alone. The key carries no title, so the
// application's name stands in: Popper here, where a reading gives Pop.
TEST_F(ShelfFlowTest, BeforeAnyReadingTheTableListsRememberedItems) {
    start();
    clickToggle();
    ASSERT_TRUE(shelf().isPanelVisible());
    EXPECT_FALSE(shelf().hasSnapshot());
    EXPECT_EQ(listedTitles(), (std::vector<std::string>{"Broken", "Laggy", "Menus", "Popper"}))
        << "one key each: named after their applications";
    // The identifier is made of the prefix saved, the process identifier 401 and the table key. It
    // differs from a read item's identifier, so tests look it up through listed().
    EXPECT_EQ(listed("Popper").id, "saved-401-status:com.example.popper::pop");
}

TEST_F(ShelfFlowTest, WithoutAReadingOrAReadingUnderWayTheShelfReportsAProblem) {
    start(std::string(shelfFlowDesktop), TableAccess::missing);
    // The shelf mode the launch began stops before its reading.
    controller().setArranging(false);
    // Guards the premise: with a reading under way the shelf would show the loading text instead
    // of a problem.
    ASSERT_FALSE(controller().isPreparing());
    shelf().show(controller(), std::nullopt);
    EXPECT_EQ(statusText(), strings.text("shelf.error"));
    // A missing accessibility permission takes precedence over the text handed to show(), which is
    // why that text is named ignored.
    world().setAccessibilityTrusted(false);
    shelf().show(controller(), "ignored");
    EXPECT_EQ(statusText(), strings.text("layout.error.permission"));
}

TEST_F(ShelfFlowTest, AnUnreachableExtraMovesNextToTheClockUntilItsPopupCloses) {
    start();
    beginUsingShelf();
    // Taken after shelf mode has begun, so that the comparison at the end covers the pick's
    // changes and nothing from the start.
    const PositionTable original = positions();
    clickToggle();
    pick("Pop");
    EXPECT_FALSE(shelf().isPanelVisible()) << "a pick closes the panel";
    // Waits for the popup rather than for a fixed time, since the move, the layout and the press
    // come before it. From here on the move is in force and its undo still to come.
    ASSERT_TRUE(env.runUntil([&] { return popupsOf(401) == 1; }));
    EXPECT_TRUE(onScreen("pop")) << "moved into view for the press";
    EXPECT_TRUE(shelf().temporaryPosition());
    EXPECT_TRUE(recoveryOnRecord());
    EXPECT_TRUE(shelf().isActivating());

    // Five seconds with the popup open show that the activation does not run into a time limit of
    // that length and move the extra away under its open popup.
    env.fastForwardBy(seconds(5));
    EXPECT_TRUE(shelf().isActivating()) << "the activation lasts while the popup is open";

    user().click(Point{600, 500});  // elsewhere: the popup closes
    env.fastForwardBy(seconds(1));
    EXPECT_EQ(popupsOf(401), 0u);
    EXPECT_FALSE(shelf().isActivating());
    EXPECT_FALSE(shelf().temporaryPosition());
    EXPECT_FALSE(recoveryOnRecord());
    // The whole table is compared, not just Pop's weight, so a neighbour shifted by the move or by
    // its undo would show up too.
    EXPECT_EQ(positions(), original);
    EXPECT_FALSE(onScreen("pop"));
    EXPECT_FALSE(shelf().isPanelVisible()) << "a successful activation does not reopen it";
}

TEST_F(ShelfFlowTest, ACrashBetweenTheMoveAndTheMoveBackIsUndoneAtTheNextLaunch) {
    start();
    beginUsingShelf();
    // The weights are read from the file because the comparison after crash() has no table object
    // to ask.
    const PropertyList original = fileWeights();
    clickToggle();
    pick("Pop");
    ASSERT_TRUE(env.runUntil([&] { return popupsOf(401) == 1; }));
    ASSERT_NE(fileWeights(), original) << "moved through the table";

    crash();
    // The application's objects are gone, so time alone must not restore anything. This makes sure
    // that the undo seen later is the work of the launch.
    env.fastForwardBy(seconds(5));
    ASSERT_TRUE(recoveryOnRecord());
    EXPECT_NE(fileWeights(), original) << "nobody undid the move";

    // The same desktop and defaults are used again. The launch finds the record, puts the weights
    // back and removes the record, all before shelf mode is begun by the test.
    launch();
    EXPECT_FALSE(recoveryOnRecord()) << "the launch undid it first";
    EXPECT_TRUE(alertTexts().empty());
    EXPECT_EQ(fileWeights(), original);
    beginUsingShelf();
    EXPECT_FALSE(onScreen("pop")) << "hidden again";
}

TEST_F(ShelfFlowTest, ALaunchWhoseUndoFailsReportsItAndTheNextOpeningUndoesIt) {
    start();
    beginUsingShelf();
    const PropertyList original = fileWeights();
    clickToggle();
    pick("Pop");
    ASSERT_TRUE(env.runUntil([&] { return popupsOf(401) == 1; }));
    crash();
    // crash() takes away the application's objects and leaves the desktop as it is, so Popper's
    // popup has to be closed separately.
    world().closePopups();

    // The preferences system cannot read the table back: the launch cannot undo the move.
    desktop_->faults().failStep(sim::SimStep::preferencesSynchronize, sim::SimFaults::always);
    // The failure is set before the launch and lasts until it is cleared, so a repeated attempt
    // within the launch fails as well.
    launch();
    EXPECT_EQ(alertTexts(),
              (std::vector<std::string>{strings.text("shelf.error"),
                                        errorText(NativeMenuError::Case::positionFormat)}));
    // The record must survive a failed undo. It is what the next opening works from; without it
    // the moved weight would stay for good.
    EXPECT_TRUE(recoveryOnRecord());
    EXPECT_NE(fileWeights(), original);
    user().answerAlert("OK");
    // With the failure gone nothing is undone by itself; the test goes on to the next opening,
    // which makes the new attempt.
    desktop_->faults().clearFailures();

    beginUsingShelf();
    clickToggle();  // its interrupt tries again
    EXPECT_FALSE(recoveryOnRecord());
    EXPECT_EQ(fileWeights(), original);
    EXPECT_TRUE(alertTexts().empty());
    env.fastForwardBy(seconds(1));
    EXPECT_FALSE(onScreen("pop")) << "hidden again";
}

TEST_F(ShelfFlowTest, AMoveWhoseRevealAndUndoFailedIsUndoneByTheNextOpening) {
    start();
    beginUsingShelf();
    const PropertyList original = fileWeights();
    // Once the move is on record, the preferences system writes nothing more: the move and its
    // undo both fail.
    auto& faults = desktop_->faults();
    // The hook turns the failure on at the moment the defaults are synchronized. Failing from the
    // start would not show that the record is written before the table is touched, which is the
    // order that makes a later undo possible.
    faults.setStepHook([&faults](sim::SimStep step, std::size_t) {
        if (step == sim::SimStep::defaultsSynchronize) {
            faults.failStep(sim::SimStep::preferencesSynchronize, sim::SimFaults::always);
        }
    });
    clickToggle();
    pick("Pop");
    // Waits for the end of the activation, not for a popup: the reveal fails, so no popup is
    // expected.
    ASSERT_TRUE(env.runUntil([&] { return !shelf().isActivating(); }));
    env.runUntilIdle();
    EXPECT_TRUE(recoveryOnRecord()) << "the reveal's own undo failed as well";
    // The two signs differ on purpose. temporaryPosition() tells of a move this shelf carried out
    // and still has to take back, while the record tells of a move that may have reached the
    // table.
    EXPECT_FALSE(shelf().temporaryPosition()) << "this opening moved nothing";
    EXPECT_TRUE(shelf().isPanelVisible());
    EXPECT_EQ(statusText(), errorText(NativeMenuError::Case::positionFormat));

    // Both have to go. A hook left in place would turn the failure on again at the next
    // synchronization of the defaults, such as the one made by the last pick of this test.
    faults.setStepHook({});
    faults.clearFailures();
    // Escape closes the panel that reopened with the error, so the click that follows is a new
    // opening and not a click on an open shelf.
    user().typeKey(*sim::Keyboard::combination("escape"));
    clickToggle();
    EXPECT_FALSE(recoveryOnRecord());
    EXPECT_EQ(fileWeights(), original);
    EXPECT_TRUE(alertTexts().empty());

    // Picks move items again.
    pick("Pop");
    // Shows that the failed attempt left no state behind that would stop later moves.
    ASSERT_TRUE(env.runUntil([&] { return popupsOf(401) == 1; }));
    EXPECT_TRUE(shelf().temporaryPosition());
}

TEST_F(ShelfFlowTest, ADividerRightOfTheIconIsReportedInAnAlert) {
    auto json = nlohmann::json::parse(shelfFlowDesktop);
    // Weights grow to the left, so 60 puts the divider between Shown at 50 and the toggle at 100,
    // on the wrong side of the toggle.
    json["positions"]["status:com.quorvane.Quorvane::Boundary"] = 60;  // the toggle is at 100
    start(json.dump());
    beginUsingShelf();
    EXPECT_FALSE(controller().folded().get()) << "folding would push the visible extras away";
    // The order of the two texts counts: alertTexts() returns them as they stand in the alert,
    // title first.
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{strings.text("order.title"),
                                                      strings.text("order.detail")}));
    user().answerAlert("OK");
    EXPECT_TRUE(alertTexts().empty());
}

// The two extras answer alike and differ in what follows: Late has a popup, Stuck has none. The
// answer by itself therefore decides nothing, and the shelf has to look for a popup before it
// reports a failure.
TEST_F(ShelfFlowTest, APressAnswering25204CountsOnlyWhenAPopupOpened) {
    start();
    beginUsingShelf();
    clickToggle();
    pick("Late");
    ASSERT_TRUE(env.runUntil([&] { return popupsOf(403) == 1; }));
    // The extra second gives a late error the chance to end the activation before it is checked.
    env.fastForwardBy(seconds(1));
    EXPECT_TRUE(shelf().isActivating()) << "answered -25204, but its popup opened";
    EXPECT_FALSE(shelf().isPanelVisible());
    world().closePopups();
    env.fastForwardBy(seconds(1));
    EXPECT_FALSE(shelf().isActivating());

    // Read once Late's activation is over and its move undone, so the comparison concerns Stuck
    // alone.
    const PositionTable original = positions();
    clickToggle();
    pick("Stuck");
    ASSERT_TRUE(env.runUntil([&] { return !shelf().isActivating(); }));
    env.runUntilIdle();
    EXPECT_TRUE(shelf().isPanelVisible()) << "the shelf reopens with the error";
    // The message names the extra by its title, Stuck, and not by its application, Broken.
    EXPECT_EQ(statusText(), strings.format("shelf.openFailed", {std::string("Stuck")}));
    EXPECT_EQ(positions(), original) << "the move was undone";
}

TEST_F(ShelfFlowTest, AToggleClickDuringAnActivationCancelsItAndUndoesTheMove) {
    start();
    beginUsingShelf();
    const PositionTable original = positions();
    clickToggle();
    pick("Pop");
    ASSERT_TRUE(env.runUntil([&] { return popupsOf(401) == 1; }));
    // Kept so that the click can be shown to raise it. A higher generation marks the activation
    // under way as outdated.
    const auto generation = shelf().generation();

    clickToggle();
    // Checked directly after the click, without running the loop from the test: the cancelling and
    // the undo belong to the click and are not left for later.
    EXPECT_FALSE(shelf().isActivating());
    EXPECT_GT(shelf().generation(), generation);
    EXPECT_EQ(positions(), original);
    EXPECT_FALSE(recoveryOnRecord());
    ASSERT_TRUE(shelf().isPanelVisible()) << "the click itself opens the shelf";
    EXPECT_EQ(statusText(), std::nullopt);

    // Any step the cancelled activation still had waiting would come due in this time. It must
    // neither write an error into the newly opened panel nor touch the table again.
    env.fastForwardBy(seconds(3));
    EXPECT_EQ(statusText(), std::nullopt) << "the cancelled activation reports nothing";
    EXPECT_EQ(positions(), original);
}

TEST_F(ShelfFlowTest, AFailedUndoReopensTheShelfWithItsTextAndAnInterruptReportsIt) {
    start();
    beginUsingShelf();
    const PropertyList original = fileWeights();
    clickToggle();
    pick("Pop");
    ASSERT_TRUE(env.runUntil([&] { return popupsOf(401) == 1; }));
    // Set after the popup has opened, so the move itself succeeded and the undo is the first thing
    // to fail.
    desktop_->faults().failStep(sim::SimStep::preferencesSynchronize, sim::SimFaults::always);

    // Closing the popup ends the activation, and that is what starts the undo.
    world().closePopups();
    ASSERT_TRUE(env.runUntil([&] { return !shelf().isActivating(); }));
    env.runUntilIdle();
    EXPECT_TRUE(shelf().isPanelVisible());
    EXPECT_EQ(statusText(), errorText(NativeMenuError::Case::positionFormat));
    // Unlike a reveal that failed, this move did take effect, so the shelf keeps it in memory and
    // can try the undo again.
    EXPECT_TRUE(shelf().temporaryPosition()) << "kept for the next try";
    EXPECT_TRUE(alertTexts().empty()) << "shown in the shelf, not as an alert";

    // An interrupt has no panel of its own to write the error to, so the same text now arrives in
    // an alert. The move is still kept after this second failure.
    shelf().interrupt(controller());
    env.runUntilIdle();
    EXPECT_EQ(alertTexts(),
              (std::vector<std::string>{strings.text("shelf.error"),
                                        errorText(NativeMenuError::Case::positionFormat)}));
    EXPECT_TRUE(shelf().temporaryPosition());
    user().answerAlert("OK");

    desktop_->faults().clearFailures();
    // The third attempt succeeds and clears both the move in memory and the record in the
    // defaults.
    shelf().interrupt(controller());
    env.runUntilIdle();
    EXPECT_FALSE(shelf().temporaryPosition());
    EXPECT_FALSE(recoveryOnRecord());
    EXPECT_EQ(fileWeights(), original);
    EXPECT_TRUE(alertTexts().empty());
}

TEST_F(ShelfFlowTest, APickWhoseApplicationQuitIsMissing) {
    start();
    beginUsingShelf();
    const PropertyList original = fileWeights();
    clickToggle();
    // The identifier is taken while the extra is still there. The open panel goes on showing its
    // tile after the application quits, and the click meets that outdated tile.
    const NativeMenuItem pop = listed("Pop");
    const auto writes = desktop_->faults().count(sim::SimStep::preferencesSet);
    world().terminateApplication(401);
    user().click("Quorvane.hiddenItem." + pop.id);
    ASSERT_TRUE(env.runUntil([&] { return !shelf().isActivating(); }));
    env.runUntilIdle();
    EXPECT_TRUE(shelf().isPanelVisible());
    EXPECT_EQ(statusText(), errorText(NativeMenuError::Case::missing));
    EXPECT_EQ(fileWeights(), original);
    // Equal weights alone would also fit a move followed by its undo. An unchanged count of writes
    // rules that out.
    EXPECT_EQ(desktop_->faults().count(sim::SimStep::preferencesSet), writes)
        << "no move was tried";
}

// Unverified means that the command was chosen in the mirrored menu but its press could not be
// confirmed. In both cases the trouble starts after the menu has been read, so the menu itself
// opens normally.
TEST_F(ShelfFlowTest, AMirroredCommandThatCannotBePressedIsUnverified) {
    struct Case {
        const char* name;
        std::function<void(sim::World&)> change;
    };
    const std::vector<Case> cases = {
        {"its press times out", [](sim::World& world) { world.setResponseDelay(402, 1); }},
        {"its application quit", [](sim::World& world) { world.terminateApplication(402); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new desktop for each case: a delay or a quit application from one case must not reach
        // the next, and the list of chosen commands starts empty.
        start();
        beginUsingShelf();
        clickToggle();
        pick("Menus");
        // The mirrored menu has to be open before the change is made; otherwise the pick would
        // fail for another reason.
        ASSERT_NE(user().windowTranscript().find("item \"Second\""), std::string::npos);
        c.change(world());
        user().chooseMenuItem({"Second"});
        ASSERT_TRUE(env.runUntil([&] { return !shelf().isActivating(); }));
        env.runUntilIdle();
        EXPECT_TRUE(world().chosenMenuItems().empty());
        EXPECT_TRUE(shelf().isPanelVisible());
        EXPECT_EQ(statusText(),
                  NativeMenuError(NativeMenuError::Case::unverified).localizedDescription(strings));
    }
}

TEST_F(ShelfFlowTest, AMoveTheTableRefusesFallsBackToShowingTheHiddenSection) {
    // The user never let the application change the table: the move fails before anything is
    // on record.
    start(std::string(shelfFlowDesktop), TableAccess::missing);
    beginUsingShelf();
    const PropertyList original = fileWeights();
    clickToggle();
    pick("Pop");
    ASSERT_TRUE(env.runUntil([&] { return popupsOf(401) == 1; }));
    // Exposure shows the hidden section in place, without changing a weight. Pop gets on screen
    // this way although no move is in force and nothing is on record.
    EXPECT_TRUE(controller().exposure());
    EXPECT_TRUE(onScreen("pop"));
    EXPECT_FALSE(shelf().temporaryPosition());
    EXPECT_FALSE(recoveryOnRecord());
    EXPECT_EQ(fileWeights(), original);

    user().click(Point{600, 500});
    env.fastForwardBy(seconds(1));
    EXPECT_FALSE(shelf().isActivating());
    // The exposure lasts as long as the activation. Once the popup closes, the section is folded
    // again, so there is no table change to take back.
    EXPECT_FALSE(controller().exposure());
    EXPECT_FALSE(onScreen("pop"));
    EXPECT_FALSE(shelf().isPanelVisible());
}

TEST_F(ShelfFlowTest, ThePressThatDismissesTheShelfDoesNotOpenItAgain) {
    start();
    beginUsingShelf();
    // Between the frontmost application's menus and the spacers (a click on a spacer is a click
    // on this application's own item).
    const Point blank{world().findItem("Segment-0")->frame.minX() - 4, 10};
    world().click(blank);
    env.runUntilIdle();
    ASSERT_TRUE(shelf().isPanelVisible()) << "a click into blank menu bar space opens it";

    // Press and release are sent separately, because the press closes the panel and the release at
    // the same place could be taken for a click that opens it.
    world().mouseDown(blank);
    env.runUntilIdle();
    EXPECT_FALSE(shelf().isPanelVisible()) << "a press elsewhere dismisses it";
    world().mouseUp(blank);
    env.runUntilIdle();
    EXPECT_FALSE(shelf().isPanelVisible()) << "and does not open it again";

    // The press that dismissed the shelf is forgotten by now, so the same click opens it as it did
    // the first time.
    env.fastForwardBy(seconds(1));
    world().click(blank);
    env.runUntilIdle();
    EXPECT_TRUE(shelf().isPanelVisible());
}

TEST_F(ShelfFlowTest, AnExtraThatRefusesPressesOpensThroughItsMirroredMenu) {
    start();
    beginUsingShelf();
    const PositionTable original = positions();
    clickToggle();
    pick("Menus");
    // The extra refuses presses, so its commands are shown in a menu of this application, and
    // Second appears in the application's own transcript.
    const std::string screen = user().windowTranscript();
    EXPECT_NE(screen.find("item \"Second\""), std::string::npos) << screen;
    EXPECT_EQ(popupsOf(402), 0u) << "its menu is this application's own";
    EXPECT_TRUE(shelf().isActivating());
    user().chooseMenuItem({"Second"});
    env.fastForwardBy(seconds(1));
    // The choice made in the mirrored menu is passed on to the real command, which the simulated
    // world records.
    EXPECT_EQ(world().chosenMenuItems(), std::vector<std::string>{"Menus: Second"});
    EXPECT_FALSE(shelf().isActivating());
    EXPECT_FALSE(shelf().isPanelVisible());
    EXPECT_EQ(positions(), original) << "nothing was moved";

    // Dismissed without a choice: nothing is pressed, and the shelf stays closed.
    clickToggle();
    pick("Menus");
    user().typeKey(*sim::Keyboard::combination("escape"));
    env.fastForwardBy(seconds(1));
    // Still the one choice from the first round; Escape adds none.
    EXPECT_EQ(world().chosenMenuItems().size(), 1u);
    EXPECT_FALSE(shelf().isActivating());
    EXPECT_FALSE(shelf().isPanelVisible());
}

TEST_F(ShelfFlowTest, AnExtraOnScreenIsPressedWhereItIs) {
    start();
    beginUsingShelf();
    // Arranging puts Pop on screen before the pick, so neither a move nor an exposure is called
    // for. The next line checks that premise.
    controller().setArranging(true);  // the layout editor shows every extra
    ASSERT_TRUE(onScreen("pop"));
    const PositionTable original = positions();
    clickToggle();
    pick("Pop");
    ASSERT_TRUE(env.runUntil([&] { return popupsOf(401) == 1; }));
    EXPECT_FALSE(shelf().temporaryPosition()) << "no move was needed";
    EXPECT_FALSE(controller().exposure());
    // Compared while the popup is open, when a move would still be in force. After the popup
    // closes an undone move would look the same.
    EXPECT_EQ(positions(), original);
}

// The same desktop on a system before 27.0.0: no table to move items with.
std::string olderShelfDesktop() {
    auto json = nlohmann::json::parse(shelfFlowDesktop);
    // A version before 27.0.0 makes the application work without the table, so the weights are
    // dropped and the places are given as a plain sequence.
    json["system"]["version"] = "15.3";
    json.erase("positions");
    // Left to right, the same arrangement as the weights describe from high to low: four hidden
    // extras, the divider, the toggle, Shown and the clock.
    json["order"] = {"status:com.example.broken::stuck",
                     "status:com.example.laggy::late",
                     "status:com.example.menus::menus",
                     "status:com.example.popper::pop",
                     boundaryPosition,
                     togglePosition,
                     "status:com.example.shown::shown",
                     "module:clock"};
    return json.dump();
}

TEST_F(ShelfFlowTest, BeforeTheTableTheHiddenSectionIsShownForAMoment) {
    start(olderShelfDesktop(), TableAccess::missing);  // there is no table
    beginUsingShelf();
    ASSERT_TRUE(controller().folded().get());
    ASSERT_FALSE(onScreen("pop"));
    clickToggle();
    // The list comes from the reading here, yet it has the same order as with the table.
    EXPECT_EQ(listedTitles(), (std::vector<std::string>{"Stuck", "Late", "Menus", "Pop"}));
    pick("Pop");
    ASSERT_TRUE(env.runUntil([&] { return popupsOf(401) == 1; }));
    // Without a table, exposure is the way to bring Pop into view, as it is when the table refuses
    // a move.
    EXPECT_TRUE(controller().exposure());
    EXPECT_TRUE(onScreen("pop"));

    user().click(Point{600, 500});
    env.fastForwardBy(seconds(1));
    EXPECT_FALSE(shelf().isActivating());
    EXPECT_FALSE(controller().exposure());
    EXPECT_FALSE(onScreen("pop")) << "folded again";
}

}  // namespace
}  // namespace quorvane::test

namespace quorvane::test {
namespace {

// Popper's application does not answer while shelf mode reads the menu bar, so the shelf lists
// its extra from the position table as a remembered item and checks where it really is.
class RememberedItemTest : public ShelfFlowTest {
  protected:
    // Popper falls silent after the launch and before the reading, so the reading misses it. It
    // answers again afterwards, which lets the visibility check at the next opening reach it.
    void readWithoutPopper() {
        start();
        world().setSilent(401, true);
        beginUsingShelf();
        world().setSilent(401, false);
    }
    // Writes a weight straight into the table file, as another writer would.
    void setWeightOnDisk(const std::string& key, double weight) {
        // The whole file is read, one weight replaced and everything written back, so the other
        // entries stay. The menu bar does not follow until something causes a layout.
        const auto file = world().positionFile();
        auto contents = PropertyList::readFile(file);
        contents.dictionary()[MenuBarPositionTable::key].dictionary()[key] = PropertyList(weight);
        contents.writeFile(file, PropertyList::Format::xml);
    }
    const std::string popKey = "status:com.example.popper::pop";
};

TEST_F(RememberedItemTest, AnUnseenHiddenExtraStaysListedAfterTheCheck) {
    readWithoutPopper();
    // Long enough for the check to be seen under way after the click, and short enough for Popper
    // still to answer it.
    world().setResponseDelay(401, 0.05);  // the check takes a moment
    clickToggle();
    EXPECT_TRUE(shelf().isCheckingVisibility());
    EXPECT_TRUE(listedTitles().empty()) << "loading while the check runs";
    EXPECT_EQ(statusText(), strings.text("shelf.loading"));
    ASSERT_TRUE(env.runUntil([&] { return !shelf().isCheckingVisibility(); }));
    env.runUntilIdle();
    // The other three carry titles from the reading, while the last one has its application's
    // name, because Popper was never read.
    EXPECT_EQ(listedTitles(), (std::vector<std::string>{"Stuck", "Late", "Menus", "Popper"}));
    EXPECT_EQ(listed("Popper").id, "saved-401-" + popKey);
}

TEST_F(RememberedItemTest, AnExtraTheCheckFindsRightOfTheToggleIsDropped) {
    readWithoutPopper();
    // The system shows Popper right of the toggle, while the table says hidden again (it has
    // not laid the menu bar out since).
    setWeightOnDisk(popKey, 60);
    // A width of 31 instead of 30 makes the world lay the menu bar out anew, and that layout picks
    // up the weight of 60, right of the toggle at 100.
    world().setExtraWidth(world().findItem("pop")->id, 31);
    world().layoutIfNeeded();
    ASSERT_TRUE(onScreen("pop"));
    // Written without a layout afterwards. By the table Popper is hidden and would be listed; on
    // screen it is visible, and the check goes by the screen.
    setWeightOnDisk(popKey, 200);

    clickToggle();
    ASSERT_TRUE(env.runUntil([&] { return !shelf().isCheckingVisibility(); }));
    env.runUntilIdle();
    EXPECT_EQ(listedTitles(), (std::vector<std::string>{"Stuck", "Late", "Menus"}));
}

// Where the check draws the line: an extra counts as shown when its middle is less than 30
// points from the menu bar's middle and its left edge at most 2 points left of the toggle's right
// edge. Popper reports frames of its own choosing, all still over its extra, on a menu bar thick
// enough for such frames (79 points).
TEST_F(RememberedItemTest, TheCheckCountsAnExtraAsShownWithinItsLimits) {
    // The cases come close to each limit from both sides: 29.5 against 30 for the middle, 2
    // against 2.5 for the edge. Exactly 30 is already too far, while exactly 2 still counts as
    // shown.
    struct Case {
        const char* name;
        double fromToggleEdge;  // the reported left edge, from the toggle's right edge
        double fromBarMiddle;   // the reported middle, from the menu bar's middle
        bool shown;
    };
    const std::vector<Case> cases = {
        {"where it is", 0, 0, true},
        {"29.5 points below the middle", 0, 29.5, true},
        {"30 points below the middle", 0, 30, false},
        {"30 points above the middle", 0, -30, false},
        {"2 points left of the toggle's edge", -2, 0, true},
        {"2.5 points left of the toggle's edge", -2.5, 0, false},
    };
    auto json = nlohmann::json::parse(shelfFlowDesktop);
    // The middle of a bar of 79 points is 39.5 points down. A middle 30 points lower is at 69.5,
    // which leaves 9.5 points to the edge, room for a frame 19 points high.
    json["system"]["statusBarThickness"] = 79;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(json.dump());
        world().setSilent(401, true);
        beginUsingShelf();
        world().setSilent(401, false);
        // Shown right of the toggle while the table says hidden again.
        setWeightOnDisk(popKey, 60);
        world().setExtraWidth(world().findItem("pop")->id, 31);
        world().layoutIfNeeded();
        ASSERT_TRUE(onScreen("pop"));
        setWeightOnDisk(popKey, 200);

        const Rect real = world().findItem("pop")->frame;
        const Rect toggle = controller().toggle()->button()->window()->frame();
        // The toggle's window frame is measured from the bottom of the screen, the extras' frames
        // from the top. Subtracting from the screen's upper edge turns the one into the other.
        const double barMiddle = platform_->screens.screens().front().frame.maxY() - toggle.midY();
        const double left = toggle.maxX() + c.fromToggleEdge;
        const double middle = barMiddle + c.fromBarMiddle;
        // As wide and as high as needed for its middle to stay over the extra.
        const Size size{real.maxX() - left,
                        2 * std::min(middle - real.minY(), real.maxY() - middle)};
        // A height of zero or less would mean that the middle asked for lies outside the extra,
        // and the case would no longer test the limit.
        ASSERT_GT(size.height, 0);
        const auto element = world().elementOf(world().findItem("pop")->id);
        // The position is the upper left corner, so half the height is taken off the middle. Only
        // the reported values change; the extra itself stays where it is.
        world().setReportedValue(element, "AXPosition", Point{left, middle - size.height / 2});
        world().setReportedValue(element, "AXSize", size);

        clickToggle();
        ASSERT_TRUE(env.runUntil([&] { return !shelf().isCheckingVisibility(); }));
        env.runUntilIdle();
        const auto titles = listedTitles();
        // An extra that counts as shown is dropped from the list, so its absence has to equal the
        // expected value.
        EXPECT_EQ(std::find(titles.begin(), titles.end(), "Popper") == titles.end(), c.shown);
    }
}

// The check would end by filling the panel. Escape comes while it still waits for Popper's delayed
// answer.
TEST_F(RememberedItemTest, ADismissalStopsTheCheck) {
    readWithoutPopper();
    world().setResponseDelay(401, 0.05);
    clickToggle();
    ASSERT_TRUE(shelf().isCheckingVisibility());
    user().typeKey(*sim::Keyboard::combination("escape"));
    EXPECT_FALSE(shelf().isPanelVisible());
    EXPECT_FALSE(shelf().isCheckingVisibility());
    // Two seconds are far more than the delay of 0.05, so the late answer has come in by then.
    env.fastForwardBy(seconds(2));
    EXPECT_FALSE(shelf().isPanelVisible()) << "a stopped check does not reopen the panel";
}

// Runs the shelf on a fuller sample desktop. The mirrored menu opens without bringing the extra
// into view, so no move is made.
TEST_F(ShelfFlowTest, OnTheSampleLaptopAHiddenMenuIsMirrored) {
    start(sampleScenario("laptop").dump());
    beginUsingShelf();
    clickToggle();
    user().click("Rectangle");  // by the tile's label, as scripts name it
    const std::string screen = user().windowTranscript();
    EXPECT_NE(screen.find("item \"Left Half\""), std::string::npos) << screen;
    EXPECT_FALSE(shelf().temporaryPosition());
}

}  // namespace
}  // namespace quorvane::test
