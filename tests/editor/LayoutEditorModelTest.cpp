/*
 * Runs the layout editor's model without its window against a simulated desktop, and checks the
 * state it publishes after readings, moves, permission changes and the recovery of switches. A
 * refresh first runs a recovery that is due and then reads the bar into the observed items; moves
 * are kept in a draft, and items() shows the reading with that draft applied. Readings finish only
 * as simulated time passes, so checks before settle() see what a refresh does at once, and checks
 * after it see the result. Changes to the desktop's permissions reach the model through
 * updateAccess() or a refresh, not by themselves.
 */
#include "editor/LayoutEditorModel.h"

#include <gtest/gtest.h>

#include "editor/EditorFlowFixture.h"
#include "support/RealProcessWait.h"
#include "visibility/RecoveryError.h"
#include "visibility/RecoveryJournal.h"

namespace quorvane::test {
namespace {

using Reset = LayoutEditorModel::MessageReset;
using Retry = LayoutEditorModel::RecoveryRetry;

// Sections are written hidden, between, visible: A and B are hidden, nothing is between, C and the
// fixed clock are visible. A complete reading therefore has four items, the count many tests below
// check.
const std::string smallBar = "A B | | C clock!";

// Keeps the order of the items, so comparing with an expected list checks their places as well as
// their section.
std::vector<std::string> titles(const std::vector<NativeMenuItem>& items,
                                NativeMenuSection section) {
    std::vector<std::string> result;
    for (const auto& item : items) {
        if (item.section == section) {
            result.push_back(item.title);
        }
    }
    return result;
}

// The bar's desktop, where System Settings shows the switches of A and B turned off.
std::string withSwitchesOff(std::string json, double paneDelay = 0.3) {
    // Inserts before the last brace, the one that closes the whole object, so that "settings"
    // becomes one more member of it. The leading comma needs the object to have a member already.
    // The inserted text closes only its own brace; the original one still ends the document.
    json.insert(json.rfind('}'), R"(, "settings": { "switches": [
        { "label": "A", "allowed": false }, { "label": "B", "allowed": false } ],
      "paneDelay": )" + std::to_string(paneDelay) +
                                     " } ");
    return json;
}

// The journal an earlier version left when it turned both switches off.
PropertyList bothSwitchesJournal() {
    // One entry for each application, from its identifier to the label of its switch, matching the
    // labels A and B that withSwitchesOff() puts into Settings. The tests also compare against
    // this value to see that a stopped recovery left the journal as it was.
    PropertyList::Dictionary entries;
    entries.emplace("com.example.A", PropertyList(std::string("A")));
    entries.emplace("com.example.B", PropertyList(std::string("B")));
    return PropertyList(std::move(entries));
}

class LayoutEditorModelTest : public EditorFlowTest {
  protected:
    // Whether a Settings instance runs and has hidden itself.
    bool hiddenSettingsRuns() {
        // The lookup can come back empty for a listed process, so the instance is checked before
        // its hidden flag is read.
        for (const std::int32_t pid : desktop_->world().settingsInstances()) {
            const auto instance = platform_->workspace.runningApplication(pid);
            if (instance && instance->isHidden) {
                return true;
            }
        }
        return false;
    }
    bool noSettingsRuns() { return desktop_->world().settingsInstances().empty(); }
};

TEST_F(LayoutEditorModelTest, OpeningReadsTheUnfoldedMenuBarAndHandsTheReadingToTheShelf) {
    start(barDesktop(smallBar, tableSystem));
    open();

    const auto& items = model_->observedItems().get();
    EXPECT_EQ(titles(items, NativeMenuSection::hidden), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(titles(items, NativeMenuSection::visible), (std::vector<std::string>{"C", "clock"}));
    EXPECT_FALSE(model_->loading().get());
    EXPECT_FALSE(model_->message()->has_value());
    EXPECT_TRUE(shelf_->hasSnapshot());
    EXPECT_EQ(shelf_->observed(), items);
}

// Nothing settles between the refresh and the checks: the items must be gone as soon as refresh()
// returns, not after some later reading. The folded case keeps its access, so only the folding can
// be what stops it.
TEST_F(LayoutEditorModelTest, RefreshWithoutAccessOrWhileFoldedStartsNoReadingAndEmptiesTheItems) {
    struct Case {
        const char* name;
        bool trusted;
        bool folded;
    };
    for (const Case& c : {Case{"untrusted", false, false}, Case{"folded", true, true}}) {
        SCOPED_TRACE(c.name);
        start(barDesktop(smallBar, tableSystem));
        open();
        ASSERT_FALSE(model_->observedItems()->empty());
        desktop_->world().setAccessibilityTrusted(c.trusted);
        if (c.folded) {
            bar_->folded().set(true);
        }
        model_->refresh(Reset::clear, Retry::no);

        EXPECT_FALSE(model_->hasWork());
        EXPECT_FALSE(model_->loading().get());
        EXPECT_TRUE(model_->observedItems()->empty());
        // No updateAccess() was called after the change, so refresh() itself has read the
        // permission again, even though it starts no reading.
        EXPECT_EQ(model_->hasAccess().get(), c.trusted);
    }
}

// With the table, editing depends on accessibility alone; with drags it needs accessibility and
// posting together. The last row has posting without accessibility: canPost is true, yet nothing
// can be edited. The bar is never opened here, as updateAccess() is enough to set all three
// values.
TEST_F(LayoutEditorModelTest, PermissionsDecideWhetherItemsCanBeMoved) {
    struct Case {
        std::string_view system;
        bool trusted;
        bool posting;
        bool canPost;
        bool canEdit;
    };
    const Case cases[] = {
        // The table needs no posting, and the system is not even asked.
        {tableSystem, true, true, false, true},
        {tableSystem, false, true, false, false},
        {dragSystem, true, true, true, true},
        // Listed but not movable.
        {dragSystem, true, false, false, false},
        {dragSystem, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + (c.trusted ? " trusted" : " untrusted") +
                     (c.posting ? " posting" : " not posting"));
        start(barDesktop(smallBar, c.system));
        desktop_->world().setAccessibilityTrusted(c.trusted);
        desktop_->world().setPostEventAccess(c.posting);
        model_->updateAccess();
        EXPECT_EQ(model_->hasAccess().get(), c.trusted);
        EXPECT_EQ(model_->canPost().get(), c.canPost);
        EXPECT_EQ(model_->canEdit(), c.canEdit);
    }
}

TEST_F(LayoutEditorModelTest, AnAnswerToTheMouseRequestLastsOnlyWhilePostingIsStillRefused) {
    start(barDesktop(smallBar, dragSystem));
    desktop_->world().setPostEventAccess(false);
    model_->setActive(true);
    model_->requestMouseAccess();
    EXPECT_EQ(desktop_->world().postEventAccessRequestCount(), 1);
    EXPECT_EQ(model_->mouseRequestGranted().get(), std::optional(false));

    desktop_->world().setPostEventAccess(true);
    model_->updateAccess();
    EXPECT_EQ(model_->mouseRequestGranted().get(), std::nullopt);

    // Puts the refused answer back by hand for the second way of losing it. This time posting
    // stays refused and accessibility is withdrawn, which must clear the answer too.
    model_->mouseRequestGranted().set(false);
    desktop_->world().setPostEventAccess(false);
    desktop_->world().setAccessibilityTrusted(false);
    model_->updateAccess();
    EXPECT_EQ(model_->mouseRequestGranted().get(), std::nullopt);
}

TEST_F(LayoutEditorModelTest, AskingForAccessibilityPromptsAndRefreshes) {
    start(barDesktop(smallBar, tableSystem));
    desktop_->world().setAccessibilityTrusted(false);
    // This test does not go through open(), so it sets the arranging state itself. Without it the
    // anchors would not settle, and the reading at the end would fail instead of finding four
    // items.
    bar_->setArranging(true);
    model_->setActive(true);
    model_->requestAccessibility();
    EXPECT_EQ(desktop_->world().accessPromptCount(), 1);
    EXPECT_FALSE(model_->hasAccess().get());

    // The user allows it in System Settings; the next refresh reads.
    desktop_->world().setAccessibilityTrusted(true);
    model_->refresh(Reset::clear, Retry::no);
    settle();
    EXPECT_EQ(model_->observedItems()->size(), 4U);
}

TEST_F(LayoutEditorModelTest, AReadingWithoutUsableAnchorsFailsWithTheirMessageAfterTheSettleTime) {
    start(barDesktop(smallBar, tableSystem));
    open();
    bar_->setArranging(false);  // the anchors never count as settled
    const auto before = env.loop().now();
    model_->refresh(Reset::keep, Retry::no);
    settle();

    // The lower bound shows that the model waits for the anchors to settle instead of failing at
    // the first look; the upper one shows that it then gives up without another round of waiting.
    EXPECT_GE(env.loop().now() - before, seconds(2.16));
    EXPECT_LT(env.loop().now() - before, seconds(2.5));
    EXPECT_EQ(model_->message().get(), errorText(NativeMenuError::Case::anchors));
    EXPECT_TRUE(model_->observedItems()->empty());
    // A failed reading leaves its message but does not count as a failed apply, which has a flag
    // of its own.
    EXPECT_FALSE(model_->applyFailed().get());
    EXPECT_FALSE(model_->loading().get());
}

TEST_F(LayoutEditorModelTest, ALaterRefreshCancelsTheEarlierReadingAndOnlyItsResultLands) {
    start(barDesktop(smallBar, tableSystem));
    open();
    bar_->setArranging(false);
    model_->refresh(Reset::keep, Retry::no);  // would fail with the anchors message
    // Half a second is well within the settle time of more than two seconds, so the first reading
    // is still waiting when the second refresh replaces it.
    env.fastForwardBy(seconds(0.5));
    bar_->setArranging(true);
    // Reset::keep matters here: a message from the first reading would not be wiped by this
    // refresh, so an empty message at the end shows that the first one never reported.
    model_->refresh(Reset::keep, Retry::no);
    settle();

    EXPECT_FALSE(model_->message()->has_value());
    EXPECT_EQ(model_->observedItems()->size(), 4U);
}

TEST_F(LayoutEditorModelTest, MovesAreRecordedOnlyIntoEditableSectionsWhileTheEditorMayEdit) {
    start(barDesktop(smallBar, tableSystem));
    open();
    const auto a = id("A");

    model_->move(a, NativeMenuSection::between);
    model_->move(a, NativeMenuSection::otherDisplay);
    EXPECT_TRUE(model_->draft()->moves.empty());

    // Each flag is raised alone and lowered again before the next, so each one must block the move
    // by itself. The move is refused outright, not held back: the draft is still empty once the
    // flag is down.
    for (auto* busy : {&model_->loading(), &model_->moving(), &bar_->folded()}) {
        busy->set(true);
        model_->move(a, NativeMenuSection::visible);
        busy->set(false);
        EXPECT_TRUE(model_->draft()->moves.empty());
    }

    desktop_->world().setAccessibilityTrusted(false);
    model_->updateAccess();
    model_->move(a, NativeMenuSection::visible);
    EXPECT_TRUE(model_->draft()->moves.empty());
    desktop_->world().setAccessibilityTrusted(true);
    model_->updateAccess();

    // Without a tile to stand before, the move is not precise and the item goes to the front of
    // the section: A, C, clock.
    model_->move(a, NativeMenuSection::visible);
    ASSERT_EQ(model_->draft()->moves.size(), 1U);
    EXPECT_FALSE(model_->draft()->moves[0].precise);
    EXPECT_EQ(titles(model_->items(), NativeMenuSection::visible),
              (std::vector<std::string>{"A", "C", "clock"}));

    // Naming the clock as the next tile makes the move precise. It is added after the first one
    // and applied on top of it, so B lands between C and the clock in a section that already holds
    // A.
    model_->move(id("B"), NativeMenuSection::visible, id("clock"));
    ASSERT_EQ(model_->draft()->moves.size(), 2U);
    EXPECT_TRUE(model_->draft()->moves[1].precise);
    EXPECT_EQ(titles(model_->items(), NativeMenuSection::visible),
              (std::vector<std::string>{"A", "C", "B", "clock"}));
}

TEST_F(LayoutEditorModelTest, AMoveClearsAnEarlierFailureAndCloseDropsMovesButKeepsTheMessage) {
    start(barDesktop(smallBar, tableSystem));
    open();
    model_->applyFailed().set(true);
    model_->message().set("earlier failure");
    model_->move(id("A"), NativeMenuSection::visible);
    EXPECT_FALSE(model_->applyFailed().get());
    EXPECT_FALSE(model_->message()->has_value());

    // Set after the move, since the move has just cleared the earlier message. Closing must drop
    // the draft and the items but leave this text alone.
    model_->message().set("shown at closing");
    model_->close();
    EXPECT_FALSE(model_->active());
    EXPECT_TRUE(model_->draft()->moves.empty());
    EXPECT_TRUE(model_->observedItems()->empty());
    EXPECT_EQ(model_->message().get(), "shown at closing");

    // Closed, it refuses work; reopened, the message gives way to the recovery's (none).
    model_->refresh(Reset::clear, Retry::no);
    EXPECT_FALSE(model_->hasWork());
    open();
    EXPECT_FALSE(model_->message()->has_value());
}

TEST_F(LayoutEditorModelTest, AFailedRecoveryIsShownAndNotRepeatedUntilARefreshAsksForIt) {
    start(barDesktop(smallBar, tableSystem));
    // A journal that is not a dictionary is refused whole, without starting Settings.
    platform_->userDefaults.set("Quorvane.RestoreMenuApps.v1", PropertyList(std::string("x")));
    std::vector<bool> movingSeen;
    // The flag is raised and lowered again while the editor opens, so its value afterwards would
    // not show that the recovery had run. The observer collects the values in between.
    auto watch = model_->moving().observe([&](bool moving) { movingSeen.push_back(moving); });
    open();

    const std::string expected =
        text("legacyRecovery.retry") + "\n" +
        RecoveryError(RecoveryError::Case::invalidJournal).localizedDescription(strings);
    EXPECT_EQ(model_->recoveryMessage(), expected);
    EXPECT_EQ(model_->message().get(), expected);
    EXPECT_NE(std::find(movingSeen.begin(), movingSeen.end(), true), movingSeen.end());
    EXPECT_EQ(model_->observedItems()->size(), 4U);  // the reading still followed

    // Not tried again: the message set by hand stays.
    model_->message().set("untouched");
    // Reset::keep leaves the message alone, so only a repeated recovery could replace "untouched"
    // with its own text.
    model_->refresh(Reset::keep, Retry::no);
    settle();
    EXPECT_EQ(model_->message().get(), "untouched");

    // Asked for, it runs again (and fails again).
    model_->refresh(Reset::keep, Retry::yes);
    settle();
    EXPECT_EQ(model_->message().get(), expected);
}

TEST_F(LayoutEditorModelTest, ASuccessfulRecoveryTurnsTheSwitchesOnAndClearsTheEarlierFailure) {
    start(withSwitchesOff(barDesktop(smallBar, tableSystem)));
    auto& defaults = platform_->userDefaults;
    // The unusable journal makes the first recovery fail, so that there is an earlier failure for
    // the successful one to clear.
    defaults.set(RecoveryJournal::defaultsKey, PropertyList(std::string("x")));
    open();
    ASSERT_TRUE(model_->recoveryMessage().has_value());
    ASSERT_EQ(model_->message().get(), model_->recoveryMessage());

    defaults.set(RecoveryJournal::defaultsKey, bothSwitchesJournal());
    // Retry::yes is needed although the journal is good now: after a failure, a plain refresh does
    // not try the recovery again.
    model_->refresh(Reset::keep, Retry::yes);
    settle();

    EXPECT_FALSE(model_->recoveryMessage().has_value());
    EXPECT_FALSE(model_->message()->has_value());
    EXPECT_FALSE(model_->moving().get());
    EXPECT_FALSE(model_->progress()->has_value());
    // The journal is removed once its switches are on, so there is nothing left to recover at a
    // later opening.
    EXPECT_FALSE(defaults.object(RecoveryJournal::defaultsKey).has_value());
    EXPECT_EQ(desktop_->world().switchAllowed("A"), std::optional(true));
    EXPECT_EQ(desktop_->world().switchAllowed("B"), std::optional(true));
    EXPECT_EQ(model_->observedItems()->size(), 4U);  // the reading followed
    // The hidden instance it started goes when the work is done.
    EXPECT_TRUE(waitForRealProcesses(env, [&] { return noSettingsRuns(); }));
}

// While Settings loads its pane for the recovery, the editor closes, or the model goes away:
// the recovery stops with nothing recorded, and its hidden instance does not stay behind.
TEST_F(LayoutEditorModelTest, AnEditorClosedOrGoneDuringTheRecoveryLeavesNoSettingsBehind) {
    enum class Way { closed, destroyed };
    for (const Way way : {Way::closed, Way::destroyed}) {
        SCOPED_TRACE(way == Way::closed ? "closed" : "destroyed");
        // The long pane delay keeps the recovery waiting for Settings when the editor is closed or
        // destroyed half a second after the hidden instance is seen.
        start(withSwitchesOff(barDesktop(smallBar, tableSystem), 6));
        auto& defaults = platform_->userDefaults;
        defaults.set(RecoveryJournal::defaultsKey, bothSwitchesJournal());
        bar_->setArranging(true);
        model_->setActive(true);
        // Started by hand instead of through open(), so that the test can step in while the
        // recovery is still at work.
        model_->refresh(Reset::clear, Retry::no);
        ASSERT_TRUE(advanceUntil([&] { return hiddenSettingsRuns(); }));
        env.fastForwardBy(seconds(0.5));  // owned and watched by now, the pane still empty
        ASSERT_TRUE(model_->moving().get());
        // Taken before the model goes, and used only to name the process if the wait below fails.
        // The instance is known to exist from the wait above, so front() has an element.
        const std::int32_t instance = desktop_->world().settingsInstances().front();

        if (way == Way::closed) {
            model_->close();
        } else {
            model_.reset();
        }
        env.fastForwardBy(seconds(1));

        EXPECT_TRUE(waitForRealProcesses(env, [&] { return noSettingsRuns(); })) << instance;
        // The journal must survive unchanged and no switch may have been pressed, so a later
        // recovery still finds everything it has to turn on.
        EXPECT_EQ(defaults.object(RecoveryJournal::defaultsKey), bothSwitchesJournal());
        EXPECT_EQ(desktop_->world().switchPresses("A"), 0);
        // After the destroyed case there is no model left to ask. The closed one must be back at
        // rest, with no error shown: being stopped is not a failed recovery.
        if (model_) {
            EXPECT_FALSE(model_->moving().get());
            EXPECT_FALSE(model_->progress()->has_value());
            EXPECT_FALSE(model_->message()->has_value());
            EXPECT_FALSE(model_->recoveryMessage().has_value());
            EXPECT_FALSE(model_->legacyRecovery().isRecovering());
        }
    }
}

TEST_F(LayoutEditorModelTest, AReadingThatMayMissItemsIsFlaggedUntilTheNextRefresh) {
    start(barDesktop(smallBar, tableSystem));
    desktop_->world().setSilent(501, true);  // B's application never answers
    open();
    EXPECT_TRUE(model_->incomplete().get());

    desktop_->world().setSilent(501, false);
    model_->refresh(Reset::keep, Retry::no);
    // Checked before settle(), so the flag is lowered by the refresh itself. The second check
    // shows that the new reading, with B's application answering again, does not raise it.
    EXPECT_FALSE(model_->incomplete().get());  // cleared before reading again
    settle();
    EXPECT_FALSE(model_->incomplete().get());
    EXPECT_EQ(model_->observedItems()->size(), 4U);
}

TEST_F(LayoutEditorModelTest, RefreshIsIgnoredWhileMoving) {
    start(barDesktop(smallBar, tableSystem));
    open();
    model_->moving().set(true);
    model_->message().set("kept");
    // Reset::clear would normally wipe the message. That "kept" survives shows that the whole call
    // is ignored during a move, not just the reading.
    model_->refresh(Reset::clear, Retry::no);
    EXPECT_FALSE(model_->hasWork());
    EXPECT_EQ(model_->message().get(), "kept");
    model_->moving().set(false);
}

}  // namespace
}  // namespace quorvane::test
