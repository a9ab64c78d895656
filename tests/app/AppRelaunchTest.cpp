// Relaunching with the editor reopened, and an update relaunch held back while the editor has
// work: what is asked, what starts, and when this instance ends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegateFixture.h"

namespace quorvane::test {
namespace {

// The tests that need pending editor work get it by moving item C of this bar to the hidden
// section.
constexpr std::string_view relaunchBar = "A B | | C clock!";
// One launch whose argument list is the single flag. Comparing whole lists checks the number of
// launches and their arguments together.
const std::vector<std::vector<std::string>> oneReopen{{"--reopen-layout-editor"}};

TEST_F(AppDelegateTest, ReopeningStartsANewInstanceAndEnds) {
    launchWithEditor(std::string(relaunchBar));
    bool reopeningWhileStarting = false;
    // The flag is read from inside the launch because this instance ends right after it, so the
    // state between the two can be seen only here.
    duringLaunch = [&] { reopeningWhileStarting = app().reopening(); };
    app().reopenEditor();
    env.runUntilIdle();
    EXPECT_TRUE(reopeningWhileStarting);
    EXPECT_EQ(alert(), nullptr) << "nothing pending, nothing asked";
    EXPECT_EQ(launches, oneReopen);
    EXPECT_TRUE(simApplication().isTerminated());
}

TEST_F(AppDelegateTest, PendingMovesAskBeforeReopening) {
    struct Case {
        std::string_view button;
        bool relaunches;
    };
    // Cancel and reopen run through the same steps up to the answer, so a difference afterwards
    // comes from the button alone.
    for (const Case& c : {Case{"editor.cancel", false}, Case{"editor.reopen", true}}) {
        SCOPED_TRACE(c.button);
        launchWithEditor(std::string(relaunchBar));
        // The list belongs to the fixture and outlives a pass, so each pass starts counting from
        // zero.
        launches.clear();
        moveToHidden("C");
        // A copy of the destinations taken before the question, to show below that cancelling left
        // the draft as it was.
        const auto draft = model().draft().get().destinations();
        app().reopenEditor();
        env.runUntilIdle();
        ASSERT_NE(alert(), nullptr);
        EXPECT_EQ(alert()->messageText(), text("editor.reopen.discard"));
        EXPECT_EQ(alert()->buttonTitles(),
                  (std::vector{text("editor.cancel"), text("editor.reopen")}));
        EXPECT_TRUE(launches.empty()) << "nothing starts before the answer";
        EXPECT_EQ(app().alerts().openCount(), 1U);

        alert()->answer(text(c.button));
        env.runUntilIdle();
        EXPECT_EQ(launches.size(), c.relaunches ? 1U : 0U);
        EXPECT_EQ(app().alerts().openCount(), 0U);
        EXPECT_EQ(simApplication().isTerminated(), c.relaunches);
        // Cancelling has to put back everything the request touched: the reopening flag is down,
        // the draft is equal to the copy and the editor still shows.
        if (!c.relaunches) {
            EXPECT_FALSE(app().reopening());
            EXPECT_EQ(model().draft().get().destinations(), draft);
            EXPECT_TRUE(isEditorShown());
        }
    }
}

TEST_F(AppDelegateTest, ReopenPressedAgainBeforeTheAnswerStartsOneInstance) {
    launchWithEditor(std::string(relaunchBar));
    moveToHidden("C");
    app().reopenEditor();
    env.runUntilIdle();
    ASSERT_NE(alert(), nullptr);
    // Holding the first alert keeps its address from being used again, so the pointer comparison
    // below cannot mistake a second alert for the first.
    const auto question = alert()->shared_from_this();
    app().reopenEditor();
    env.runUntilIdle();
    EXPECT_EQ(alert(), question.get()) << "asked once";
    alert()->answer(text("editor.reopen"));
    env.runUntilIdle();
    EXPECT_EQ(launches, oneReopen);

    // Pressed while the new instance starts.
    launchWithEditor(std::string(relaunchBar));
    launches.clear();
    int pressesWhileStarting = 0;
    duringLaunch = [&] {
        // Only the first launch presses again. If that press did start another instance, this
        // callback would run once more, and without the counter it would keep pressing.
        if (pressesWhileStarting++ == 0) {
            app().reopenEditor();
        }
    };
    app().reopenEditor();
    env.runUntilIdle();
    EXPECT_EQ(launches, oneReopen);
}

// No new instance, or the system answering with this very one.
TEST_F(AppDelegateTest, AFailedReopenTellsWhatToDoAndAllowsAnotherTry) {
    // Both answers count as failure: no process at all, traced as 0, and the process id of this
    // instance, which means that nothing new was started.
    for (const std::optional<std::int32_t> answer :
         {std::optional<std::int32_t>(), std::optional(editorOwnPid)}) {
        SCOPED_TRACE(answer.value_or(0));
        launchWithEditor(std::string(relaunchBar));
        launches.clear();
        newInstance = answer;
        app().reopenEditor();
        env.runUntilIdle();
        // A flag left set would read as a reopen still under way, and the second try below depends
        // on it being down.
        EXPECT_FALSE(app().reopening());
        EXPECT_FALSE(simApplication().isTerminated());
        ASSERT_NE(alert(), nullptr);
        EXPECT_EQ(alert()->messageText(), text("editor.reopen.error"));
        EXPECT_EQ(alert()->informativeText(), text("editor.reopen.advice"));
        alert()->answer("OK");
        env.runUntilIdle();

        // Any id other than this instance's own will do here; it stands for a new process that
        // really started.
        newInstance = 5151;
        app().reopenEditor();
        env.runUntilIdle();
        // The list was not cleared between the tries, so the failed launch and the successful one
        // add up to 2.
        EXPECT_EQ(launches.size(), 2U);
        EXPECT_TRUE(simApplication().isTerminated());
    }
}

TEST_F(AppDelegateTest, ReopeningIsRefusedWhileItemsMove) {
    launchWithEditor(std::string(relaunchBar));
    moveToHidden("C");
    app().finishEditing();
    // Without moves under way the refusal would not be tested, so the test stops here if finishing
    // did not start them.
    ASSERT_TRUE(model().moving().get());
    app().reopenEditor();
    env.runUntilIdle();
    EXPECT_EQ(alert(), nullptr);
    EXPECT_TRUE(launches.empty());
    settle();
}

TEST_F(AppDelegateTest, AnUpdateRelaunchWaitsForPendingMovesUntilTheWindowCloses) {
    launchWithEditor(std::string(relaunchBar));
    moveToHidden("C");
    int relaunches = 0;
    const auto& postpone = app().updates().postponeRestart();
    ASSERT_TRUE(postpone);
    // True means that the application has taken the callback and will run it later; false, as in
    // the next test, leaves the relaunch to the caller.
    EXPECT_TRUE(postpone([&] { ++relaunches; }));
    EXPECT_TRUE(model().updateWaiting().get());
    EXPECT_TRUE(app().isRestartHeld());
    EXPECT_TRUE(app().editorWindow()->isKeyWindow());

    // An idle loop alone must not release the relaunch; only closing the editor does.
    env.runUntilIdle();
    EXPECT_EQ(relaunches, 0);
    app().closeEditor();
    // Closing drops the hold at once but leaves the callback to the loop: the count is still 0
    // here and becomes 1 after the next idle run.
    EXPECT_EQ(relaunches, 0) << "not from inside the close";
    EXPECT_FALSE(model().updateWaiting().get());
    EXPECT_FALSE(app().isRestartHeld());
    env.runUntilIdle();
    EXPECT_EQ(relaunches, 1);
    EXPECT_FALSE(bar().isPreparing()) << "the shelf does not start";
    EXPECT_FALSE(bar().arranging());
}

TEST_F(AppDelegateTest, AnUpdateRelaunchIsNotHeldWithoutEditorWork) {
    // The editor open with nothing pending, and shelf mode without an editor window.
    for (const bool editorOpen : {true, false}) {
        SCOPED_TRACE(editorOpen ? "editor open" : "shelf mode");
        makeDesktop(std::string(relaunchBar));
        if (editorOpen) {
            launch();
            settle();
        } else {
            launchAgain();
            // Even a draft left without its window holds nothing.
            EditorOrderDraft draft;
            EditorOrderDraft::Move move;
            move.id = "x";
            move.section = NativeMenuSection::hidden;
            draft.moves.push_back(move);
            model().draft().set(draft);
        }
        int relaunches = 0;
        // The callback is refused and not kept, so the count stays at 0 however the application
        // goes on.
        EXPECT_FALSE(app().updates().postponeRestart()([&] { ++relaunches; }));
        EXPECT_FALSE(app().isRestartHeld());
        EXPECT_FALSE(model().updateWaiting().get());
        EXPECT_EQ(relaunches, 0) << "the updater relaunches itself";
    }
}

TEST_F(AppDelegateTest, AnUpdateReminderReachesTheToggle) {
    makeDesktop(std::string(relaunchBar));
    launchAgain();
    // The callback is called directly, without the update service: a version sets the reminder on
    // the bar, and an empty value takes it away.
    app().updates().reminderChanged()(std::string("2.1"));
    EXPECT_EQ(bar().availableUpdate(), std::optional<std::string>("2.1"));
    app().updates().reminderChanged()(std::nullopt);
    EXPECT_FALSE(bar().availableUpdate().has_value());
}

}  // namespace
}  // namespace quorvane::test
