// Applying the editor's pending moves on the simulated desktop, in both modes: what the
// simulator then lays out, what the position table holds, and what the editor shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/PropertyList.h"
#include "editor/EditorFlowFixture.h"

namespace quorvane::test {
namespace {

using ErrorCase = NativeMenuError::Case;

// A program other than this application writes the table: it changes `key` and adds its own.
void otherProgramWrites(const std::filesystem::path& file, const std::string& key, double weight) {
    // The format found on reading is used again for writing, so the file keeps its kind. The table
    // is changed through a reference into `root`, which is why writing `root` carries the new
    // weight. Entries other than `key` stay as they were read.
    PropertyList::Format format{};
    auto root = PropertyList::readFile(file, &format);
    auto& table = root.dictionary().at(std::string(MenuBarPositionTable::key)).dictionary();
    table[key] = PropertyList(weight);
    root.writeFile(file, format);
}

// Reads the file afresh at each call, so it sees what is stored now. Both the table and `key` have
// to be present, since the lookups are dereferenced directly.
double weightOf(const std::filesystem::path& file, const std::string& key) {
    const auto root = PropertyList::readFile(file);
    return root.find(MenuBarPositionTable::key)->find(key)->numberValue();
}

class TableApplyTest : public EditorFlowTest {
  protected:
    // Worked out at each call from the current desktop, because some tests call start() several
    // times.
    std::filesystem::path tableFile() { return MenuBarPositionTable::systemFile(desktop_->home()); }
};

// In the layout strings, hidden items stand left of the two bars and visible ones right of them. A
// move without an anchor lands beside the bars: A made visible gives "B | | A C D", C hidden gives
// "A B C | | D". With an anchor the item goes directly before it, so A before D gives "C A D". An
// explicit nullopt as the anchor means the end of the section.
TEST_F(TableApplyTest, SectionAndPreciseMovesAreWrittenAndConfirmedOnTheMenuBar) {
    struct Scenario {
        const char* name;
        std::function<void()> moves;
        std::string expected;
    };
    // The moves are lambdas because they need the model and item ids of the desktop that each
    // round starts; they run only after open().
    const Scenario scenarios[] = {
        {"into a section", [this] { model_->move(id("A"), NativeMenuSection::visible); },
         "B | | A C D clock"},
        {"hidden", [this] { model_->move(id("C"), NativeMenuSection::hidden); },
         "A B C | | D clock"},
        {"precisely", [this] { model_->move(id("A"), NativeMenuSection::visible, id("D")); },
         "B | | C A D clock"},
        {"precisely, twice",
         [this] {
             model_->move(id("C"), NativeMenuSection::hidden, id("A"));
             model_->move(id("B"), NativeMenuSection::visible, id("D"));
         },
         "C A | | B D clock"},
        {"precisely, to the end of the hidden items",
         [this] { model_->move(id("D"), NativeMenuSection::hidden, std::nullopt); },
         "A B D | | C clock"},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        start(barDesktop("A B | | C D clock!", tableSystem));
        open();
        scenario.moves();
        // Without a pending move the apply would succeed at once and prove nothing about writing.
        ASSERT_FALSE(model_->draft()->moves.empty());
        std::vector<std::optional<std::string>> progress;
        // Watching begins before the apply, so that the first text recorded is the one the apply
        // sets and the last is its clearing.
        auto watch =
            model_->progress().observe([&](const auto& text) { progress.push_back(text); });

        const auto applied = applyAndWait();

        EXPECT_EQ(applied.result, std::optional(true));
        // The completion runs exactly once, not once per attempt or per stage.
        EXPECT_EQ(applied.calls, 1);
        EXPECT_EQ(laidOut(), scenario.expected);
        EXPECT_TRUE(model_->draft()->moves.empty());
        EXPECT_FALSE(model_->moving().get());
        EXPECT_FALSE(model_->writingPositions());
        EXPECT_FALSE(model_->applyFailed().get());
        EXPECT_FALSE(model_->message()->has_value());
        EXPECT_EQ(progress.front(), text("editor.moving"));
        EXPECT_EQ(progress.back(), std::nullopt);
        // The editor and the shelf show the confirming reading.
        EXPECT_EQ(shelf_->observed(), model_->observedItems().get());
    }
}

// `moving` spans the whole apply, while `writingPositions` covers a part of it: still false when
// the call returns, true later while `moving` holds, and false again by the time the completion
// has run.
TEST_F(TableApplyTest, WritingPositionsHoldsOnlyWhileTheTableIsBeingChanged) {
    start(barDesktop("A B | | C clock!", tableSystem));
    open();
    model_->move(id("A"), NativeMenuSection::visible);
    Applied applied;
    apply(applied);
    EXPECT_FALSE(model_->writingPositions());  // still reading
    ASSERT_TRUE(env.runUntil([&] { return model_->writingPositions(); }));
    EXPECT_TRUE(model_->moving().get());
    ASSERT_TRUE(env.runUntil([&] { return applied.calls > 0; }));
    EXPECT_FALSE(model_->writingPositions());
}

TEST_F(TableApplyTest, ApplyingWhileFoldedUnfoldsFirstAndNothingPendingSucceedsAtOnce) {
    start(barDesktop("A B | | C clock!", tableSystem));
    open();
    int calls = 0;
    model_->applyChanges(std::nullopt, [&](bool ok) {
        EXPECT_TRUE(ok);
        ++calls;
    });
    // The loop has not run since the call, so an empty draft completes inside applyChanges itself,
    // without ever setting `moving`.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(model_->moving().get());

    model_->move(id("A"), NativeMenuSection::visible);
    bar_->folded().set(true);
    bar_->updateButtons();
    Applied applied;
    apply(applied);
    // Checked before the loop runs again: unfolding happens within the call, ahead of the reading
    // and writing that follow.
    EXPECT_FALSE(bar_->folded().get());
    ASSERT_TRUE(env.runUntil([&] { return applied.calls > 0; }));
    EXPECT_EQ(applied.result, std::optional(true));
    EXPECT_EQ(laidOut(), "B | | A C clock");
}

// A refused apply does not complete with false; its callback is not called at all. That is why
// `second` can serve for both refusals and its count must stay at zero throughout.
TEST_F(TableApplyTest, AnApplyIsRefusedWhileAnotherRunsOrTheEditorIsClosed) {
    start(barDesktop("A B | | C clock!", tableSystem));
    open();
    model_->move(id("A"), NativeMenuSection::visible);
    Applied first;
    apply(first);
    Applied second;
    apply(second);  // while moving
    ASSERT_TRUE(env.runUntil([&] { return first.calls > 0; }));
    // Lets leftover work finish, so that a late completion of the refused call would still be
    // counted.
    env.runUntilIdle();
    EXPECT_EQ(first.result, std::optional(true));
    EXPECT_EQ(second.calls, 0);

    model_->move(id("B"), NativeMenuSection::visible);
    model_->setActive(false);
    apply(second);
    env.fastForwardBy(seconds(5));
    EXPECT_EQ(second.calls, 0);
    EXPECT_FALSE(model_->moving().get());
}

// The change of display falls between the write and its confirmation, when the places the move was
// planned against no longer hold. The apply has to end with the error for its anchors and put the
// table back byte for byte.
TEST_F(TableApplyTest, TheMenuBarMovingToAnotherDisplayDuringTheVerificationUndoesTheWrite) {
    start(barDesktop("A B | | C clock!", tableSystem));
    open();
    model_->move(id("A"), NativeMenuSection::visible);
    const auto before = tableBytes();
    // The menu bar keeps its old layout whatever the table says, so the verification cannot
    // succeed early and leaves time for the screen to change.
    desktop_->world().setPositionTableIgnored(true);
    Applied applied;
    apply(applied);
    // The first change in the file's bytes marks the write; from here on the apply is waiting for
    // the menu bar.
    ASSERT_TRUE(advanceUntil([&] { return tableBytes() != before; }));
    desktop_->world().setScreens(
        {sim::ScenarioScreen{"Wide", Rect(0, 0, 1800, 900), std::nullopt, std::nullopt}});
    ASSERT_TRUE(env.runUntil([&] { return applied.calls > 0; }));

    EXPECT_EQ(applied.result, std::optional(false));
    EXPECT_EQ(model_->message().get(), errorText(ErrorCase::anchors));
    EXPECT_EQ(tableBytes(), before);
}

TEST_F(TableApplyTest, APlanThatRefusesWritesNothingAndShowsItsReason) {
    start(barDesktop("A B | | C D E clock!", tableSystem));
    open();
    // C dropped before E, then E hidden: C would have to go right of D, the last item that stays,
    // which the order planner does not guess at.
    model_->move(id("C"), NativeMenuSection::visible, id("E"));
    model_->move(id("E"), NativeMenuSection::hidden);
    // Kept for comparison: a refused plan leaves the person's moves pending, so they can be
    // changed or tried again.
    const auto draft = model_->draft().get();
    const auto before = tableBytes();

    const auto applied = applyAndWait();

    EXPECT_EQ(applied.result, std::optional(false));
    EXPECT_EQ(model_->message().get(), errorText(ErrorCase::unverified));
    EXPECT_EQ(tableBytes(), before);
    EXPECT_EQ(model_->draft().get(), draft);
    EXPECT_FALSE(model_->writingPositions());
}

// The model still holds a pending move, but the apply reads the menu bar anew and finds it already
// done. It then succeeds, clears the draft and leaves the file alone.
TEST_F(TableApplyTest, AMenuBarThatAlreadyShowsTheRequestIsNotWritten) {
    start(barDesktop("A B | | C clock!", tableSystem));
    open();
    model_->move(id("A"), NativeMenuSection::visible);
    // Another program puts A there before the apply reads the menu bar.
    otherProgramWrites(tableFile(), "status:com.example.A::A", 25);
    // The table alone does not move anything until the menu bar lays itself out again; the nudge
    // and the second that follows bring that about before the apply starts.
    bar_->nudgeNativeLayout();
    env.fastForwardBy(seconds(1));
    ASSERT_EQ(laidOut(), "B | | A C clock");
    // Taken after the other program's write, so the comparison below concerns the apply only.
    const auto before = tableBytes();

    const auto applied = applyAndWait();
    EXPECT_EQ(applied.result, std::optional(true));
    EXPECT_EQ(tableBytes(), before);
    EXPECT_TRUE(model_->draft()->moves.empty());
}

TEST_F(TableApplyTest, AnUnconfirmedLayoutIsUndoneAndReported) {
    // One wait for the menu bar either way: a precise move's second attempt would write exactly
    // what the first did, so it is not made.
    for (const bool precise : {false, true}) {
        SCOPED_TRACE(precise ? "precise move" : "section move");
        start(barDesktop("A B | | C clock!", tableSystem));
        open();
        if (precise) {
            model_->move(id("A"), NativeMenuSection::visible, id("C"));
        } else {
            model_->move(id("A"), NativeMenuSection::visible);
        }
        // The draft and the bytes are both taken before the apply, since a failure must leave the
        // two of them unchanged.
        const auto draft = model_->draft().get();
        const auto before = tableBytes();
        desktop_->world().setPositionTableIgnored(true);
        const auto started = env.loop().now();

        const auto applied = applyAndWait();

        EXPECT_EQ(applied.result, std::optional(false));
        // One wait for confirmation takes about two seconds of virtual time. A second attempt
        // would wait as long again and end at four or later, so staying below three shows that
        // there was just one.
        EXPECT_GE(env.loop().now() - started, seconds(2));
        EXPECT_LT(env.loop().now() - started, seconds(3));
        EXPECT_EQ(tableBytes(), before);
        EXPECT_EQ(model_->draft().get(), draft);
        EXPECT_TRUE(model_->applyFailed().get());
        EXPECT_EQ(model_->message().get(), errorText(ErrorCase::positionUnverified));
        EXPECT_FALSE(model_->progress()->has_value());
        EXPECT_FALSE(model_->moving().get());
        EXPECT_FALSE(model_->writingPositions());
        EXPECT_EQ(laidOut(), "A B | | C clock");
    }
}

// Both names have an entry of their own, and only the one under the bundle identifier moves T. The
// apply therefore succeeds on its second attempt, with T directly before D, and the entry tried
// first ends with its old weight.
TEST_F(TableApplyTest, TheBundleNameIsTriedWhenTheExecutableNameIsNotConfirmed) {
    // T stands in the table under its bundle identifier (which the system reads) and its
    // executable name.
    start(barDesktop("A T | | C D clock!", tableSystem,
                     {{"T", BarExtra{.name = "T", .executableAlias = true}}}));
    open();
    model_->move(id("T"), NativeMenuSection::visible, id("D"));
    // The weight is remembered, as the final layout alone would not show whether the first
    // attempt's entry was put back.
    const auto aliasBefore = weightOf(tableFile(), "status:TExec::T");
    const auto started = env.loop().now();

    const auto applied = applyAndWait();

    EXPECT_EQ(applied.result, std::optional(true)) << model_->message()->value_or("");
    EXPECT_EQ(laidOut(), "A | | C T D clock");
    // The first attempt wrote the executable name's entry, waited for the menu bar in vain and
    // put it back.
    EXPECT_GE(env.loop().now() - started, seconds(2));
    EXPECT_EQ(weightOf(tableFile(), "status:TExec::T"), aliasBefore);
}

// Between two attempts the table belongs to whoever writes it. If an entry the first attempt had
// changed no longer has the weight it was restored to, the apply gives up and leaves the newer
// weight in place.
TEST_F(TableApplyTest, ASecondAttemptStopsWhenTheTableChangedAfterTheFirstWasUndone) {
    start(barDesktop("A T | | C clock!", tableSystem,
                     {{"T", BarExtra{.name = "T", .executableAlias = true}}}));
    open();
    model_->move(id("T"), NativeMenuSection::visible, id("C"));
    // Neither attempt could be confirmed now, so the error expected below tells a stop for the
    // changed table from a failed verification.
    desktop_->world().setPositionTableIgnored(true);
    const auto original = weightOf(tableFile(), "status:TExec::T");
    Applied applied;
    apply(applied);
    // Once the first attempt is undone, another program moves the entry it had changed.
    ASSERT_TRUE(advanceUntil([&] {
        return weightOf(tableFile(), "status:TExec::T") != original;  // written
    }));
    ASSERT_TRUE(advanceUntil([&] {
        return weightOf(tableFile(), "status:TExec::T") == original;  // undone
    }));
    // Must come after the undo and before the second attempt reads the table; earlier, it would
    // meet the first attempt's undo instead.
    otherProgramWrites(tableFile(), "status:TExec::T", 3);
    ASSERT_TRUE(env.runUntil([&] { return applied.calls > 0; }));

    EXPECT_EQ(applied.result, std::optional(false));
    EXPECT_EQ(model_->message().get(), errorText(ErrorCase::positionChanged));
    // Neither a second write nor another undo has touched the other program's value.
    EXPECT_EQ(weightOf(tableFile(), "status:TExec::T"), 3);
}

// With no access to the table, the apply waits for the open panel. Cancelling gives false without
// a message and does not count as a failure; a confirmation without a file gives false with one.
// After the right file is chosen, the same apply goes on to write and confirm.
TEST_F(TableApplyTest, TheOpenPanelIsAnsweredAsAPersonWould) {
    struct Scenario {
        const char* name;
        std::function<void(sim::SimOpenPanel&, const std::filesystem::path& table)> answer;
        std::optional<bool> result;
        std::optional<std::string> message;
        std::string expected;
    };
    const Scenario scenarios[] = {
        {"cancelled", [](auto& panel, const auto&) { panel.cancel(); }, false, std::nullopt,
         "A B | | C clock"},
        {"the table file", [](auto& panel, const auto& table) { EXPECT_TRUE(panel.choose(table)); },
         true, std::nullopt, "B | | A C clock"},
        {"another file first",
         [](auto& panel, const auto& table) {
             // Only the table file can be chosen; the person then picks it.
             EXPECT_FALSE(panel.choose(table.parent_path() / "other.plist"));
             // A refused choice leaves the panel open and the apply waiting, so the next choice
             // still counts.
             EXPECT_TRUE(panel.isShowing());
             EXPECT_TRUE(panel.choose(table));
         },
         true, std::nullopt, "B | | A C clock"},
        {"a broken panel", [](auto& panel, const auto&) { panel.confirmWithoutSelection(); }, false,
         errorText(ErrorCase::positionAccess), "A B | | C clock"},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        start(barDesktop("A B | | C clock!", tableSystem), TableAccess::missing);
        open();
        model_->move(id("A"), NativeMenuSection::visible);
        const auto draft = model_->draft().get();
        Applied applied;
        apply(applied);
        auto& panel = desktop_->openPanel();
        ASSERT_TRUE(env.runUntil([&] { return panel.isShowing(); }));
        EXPECT_EQ(panel.window(), platform::WindowRef{7});
        scenario.answer(panel, tableFile());
        ASSERT_TRUE(env.runUntil([&] { return applied.calls > 0; }));
        env.runUntilIdle();

        EXPECT_EQ(applied.result, scenario.result);
        EXPECT_EQ(model_->message().get(), scenario.message);
        // The failed state goes with the message, not with the result: the cancelled case has a
        // false result and yet no failure.
        EXPECT_EQ(model_->applyFailed().get(), scenario.message.has_value());
        EXPECT_EQ(laidOut(), scenario.expected);
        // Each scenario sets `result`, so it can be dereferenced. Only the unsuccessful ones keep
        // their moves.
        if (!*scenario.result) {
            EXPECT_EQ(model_->draft().get(), draft);
        }
    }
}

TEST_F(TableApplyTest, ClosingDuringTheVerificationUndoesTheWriteAndNeverCompletes) {
    start(barDesktop("A B | | C clock!", tableSystem));
    open();
    model_->move(id("A"), NativeMenuSection::visible);
    const auto before = tableBytes();
    desktop_->world().setPositionTableIgnored(true);
    Applied applied;
    apply(applied);
    ASSERT_TRUE(advanceUntil([&] { return tableBytes() != before; }));
    // Half a second into the wait of about two, so the close lands in the middle of the
    // verification.
    env.fastForwardBy(seconds(0.5));

    model_->close();
    // Longer than two whole waits, so that any late completion, message or second write would have
    // shown by now.
    env.fastForwardBy(seconds(5));

    EXPECT_EQ(applied.calls, 0);
    EXPECT_EQ(tableBytes(), before);
    EXPECT_FALSE(model_->writingPositions());
    EXPECT_FALSE(model_->moving().get());
    EXPECT_FALSE(model_->applyFailed().get());
    EXPECT_FALSE(model_->message()->has_value());
    // Closing drops the pending moves, unlike a failed apply, which keeps them.
    EXPECT_TRUE(model_->draft()->moves.empty());
}

// The first attempt's undo swallows the cancellation that lands in it; the second attempt must
// not write the table of an editor that has closed.
TEST_F(TableApplyTest, ClosingDuringTheFirstAttemptsUndoWritesNothingMore) {
    start(barDesktop("A T | | C D clock!", tableSystem,
                     {{"T", BarExtra{.name = "T", .executableAlias = true}}}));
    open();
    model_->move(id("T"), NativeMenuSection::visible, id("D"));
    const auto before = tableBytes();
    Applied applied;
    apply(applied);
    // The executable name's entry is written, waited for in vain and put back.
    ASSERT_TRUE(advanceUntil([&] { return tableBytes() != before; }));
    // The wait for the write has to come first: the bytes equal `before` from the start, and this
    // condition alone would hold at once.
    ASSERT_TRUE(advanceUntil([&] { return tableBytes() == before; }));
    // Counted after the undo. A further write that was itself undone would leave the same bytes,
    // and only this count would give it away.
    const auto writes = desktop_->faults().count(sim::SimStep::preferencesSynchronize);

    model_->close();
    env.fastForwardBy(seconds(5));

    EXPECT_EQ(applied.calls, 0);
    EXPECT_EQ(tableBytes(), before);
    EXPECT_EQ(desktop_->faults().count(sim::SimStep::preferencesSynchronize), writes);
    EXPECT_FALSE(model_->writingPositions());
}

// The apply may change or restore just the entries it moves. Putting back a saved copy of the
// whole file would lose what another program wrote in the meantime, here one new entry and a new
// weight for C.
TEST_F(TableApplyTest, AnotherProgramsEntriesSurviveAnApplyThatWritesOrUndoes) {
    for (const bool confirmed : {true, false}) {
        SCOPED_TRACE(confirmed ? "confirmed" : "undone");
        start(barDesktop("A B | | C clock!", tableSystem));
        open();
        model_->move(id("A"), NativeMenuSection::visible);
        if (!confirmed) {
            desktop_->world().setPositionTableIgnored(true);
        }
        const auto before = tableBytes();
        Applied applied;
        apply(applied);
        // While the apply waits for the menu bar, another program changes an entry of its own.
        ASSERT_TRUE(advanceUntil([&] { return tableBytes() != before; }));
        otherProgramWrites(tableFile(), "status:com.example.other::other", 4.5);
        otherProgramWrites(tableFile(), "status:com.example.C::C", 26);
        ASSERT_TRUE(env.runUntil([&] { return applied.calls > 0; }));

        EXPECT_EQ(applied.result, std::optional(confirmed));
        EXPECT_EQ(weightOf(tableFile(), "status:com.example.other::other"), 4.5);
        EXPECT_EQ(weightOf(tableFile(), "status:com.example.C::C"), 26);
        if (!confirmed) {
            // A had 80 before the apply wrote its new weight, and the undo brings that back while
            // C keeps the 26 given to it during the wait.
            EXPECT_EQ(weightOf(tableFile(), "status:com.example.A::A"), 80);
        }
    }
}

TEST_F(TableApplyTest, AFailedRestoreEndsTheApplyWithItsOwnError) {
    start(barDesktop("A T | | C D clock!", tableSystem,
                     {{"T", BarExtra{.name = "T", .executableAlias = true}}}));
    open();
    model_->move(id("T"), NativeMenuSection::visible, id("D"));
    desktop_->world().setPositionTableIgnored(true);
    const auto before = tableBytes();
    const auto started = env.loop().now();
    Applied applied;
    apply(applied);
    // Once the change is written, the preferences system stops writing anything out.
    ASSERT_TRUE(advanceUntil([&] { return tableBytes() != before; }));
    // From here on each synchronisation fails, which hits the undo but not the write that has
    // already gone through.
    desktop_->faults().failStep(sim::SimStep::preferencesSynchronize, sim::SimFaults::always);
    ASSERT_TRUE(env.runUntil([&] { return applied.calls > 0; }));

    EXPECT_EQ(applied.result, std::optional(false));
    // The undo's own error (it cannot even read the table back), not the verification's.
    EXPECT_EQ(model_->message().get(), errorText(ErrorCase::positionFormat));
    // No second attempt follows the failed undo.
    EXPECT_LT(env.loop().now() - started, seconds(3));
    // The undo could not be carried out, so the changed table stays on disk, while the draft below
    // still holds the move.
    EXPECT_NE(tableBytes(), before);
    EXPECT_FALSE(model_->writingPositions());
    EXPECT_FALSE(model_->draft()->moves.empty());
}

// Losing the permission ends the verification, and its error takes the place of the one for an
// unconfirmed position. The table is restored all the same, since writing it does not depend on
// that permission.
TEST_F(TableApplyTest, LosingAccessibilityDuringTheVerificationRestoresAndShowsThePermission) {
    start(barDesktop("A B | | C clock!", tableSystem));
    open();
    model_->move(id("A"), NativeMenuSection::visible);
    const auto before = tableBytes();
    desktop_->world().setPositionTableIgnored(true);
    Applied applied;
    apply(applied);
    ASSERT_TRUE(advanceUntil([&] { return tableBytes() != before; }));
    desktop_->world().setAccessibilityTrusted(false);
    ASSERT_TRUE(env.runUntil([&] { return applied.calls > 0; }));

    EXPECT_EQ(applied.result, std::optional(false));
    EXPECT_EQ(model_->message().get(), errorText(ErrorCase::permission));
    EXPECT_EQ(tableBytes(), before);
    EXPECT_FALSE(model_->hasAccess().get());  // updateAccess ran
}

}  // namespace
}  // namespace quorvane::test
