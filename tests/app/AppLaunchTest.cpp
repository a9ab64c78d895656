// The application's launch and its application-wide events: the first mode it picks, the main
// menu, screen changes, the reopen event, quitting and the access re-check on activation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegateFixture.h"
#include "visibility/RecoveryJournal.h"

namespace quorvane::test {
namespace {

// The launch test expects the editor to read four items from this bar; the tests that need a
// pending move take C.
constexpr std::string_view launchBar = "A B | | C clock!";

// Three of the five cases open the editor: no earlier showing, the exact relaunch argument, and a
// stored recovery journal. "--reopen" is only the beginning of that argument and must not count.
// Each case gets a new desktop, because makeDesktop() stops the previous application first.
TEST_F(AppDelegateTest, TheLaunchPicksTheEditorOrShelfMode) {
    struct Case {
        std::string name;
        bool editorShownBefore = false;
        std::vector<std::string> arguments = {};
        bool recoveryPending = false;
        bool opensEditor = true;
    };
    for (const Case& c : {
             Case{.name = "first launch"},
             Case{.name = "later launch", .editorShownBefore = true, .opensEditor = false},
             Case{.name = "relaunched to reopen the editor",
             .editorShownBefore = true,
             .arguments = {"--reopen-layout-editor"}},
             Case{.name = "another argument",
             .editorShownBefore = true,
             .arguments = {"--reopen"},
             .opensEditor = false},
             Case{.name = "legacy recovery pending",
             .editorShownBefore = true,
             .recoveryPending = true},
         }) {
        SCOPED_TRACE(c.name);
        makeDesktop(std::string(launchBar), tableSystem, c.arguments);
        auto& defaults = platform_->userDefaults;
        if (c.editorShownBefore) {
            defaults.set("hasShownLayoutEditor", PropertyList(true));
        }
        // The stored value is a text and not a dictionary, so the journal is invalid; the editor
        // has to open all the same. It must be in the defaults before launch().
        if (c.recoveryPending) {
            // Refused whole, without starting Settings.
            defaults.set(RecoveryJournal::defaultsKey, PropertyList(std::string("x")));
        }
        launch();
        EXPECT_EQ(platform_->application.activationPolicy(), platform::ActivationPolicy::accessory);
        EXPECT_EQ(platform_->application.mainMenu() != nullptr, true);
        EXPECT_EQ(isEditorShown(), c.opensEditor);
        EXPECT_EQ(bar().arranging(), c.opensEditor);
        // Four cases store the flag beforehand; in the first, only the launch itself can have set
        // it.
        EXPECT_TRUE(defaults.boolean("hasShownLayoutEditor"));
        // The editor reads the items asynchronously, so they are counted only after settle().
        // Folding in shelf mode also takes virtual time, hence the wait in the other branch.
        if (c.opensEditor) {
            settle();
            EXPECT_EQ(model().observedItems()->size(), 4U);
        } else {
            EXPECT_EQ(app().editorWindow(), nullptr);
            EXPECT_TRUE(env.runUntil([&] { return bar().folded().get(); })) << "shelf mode folds";
        }
    }
}

TEST_F(AppDelegateTest, BeforeTheLaunchAndWithoutAWindowTheEditorActionsDoNothing) {
    makeDesktop(std::string(launchBar));
    // Installs the delegate without run(), so the calls below reach it before its launch has
    // happened.
    application_ = installApplication({env.loop(), *platform_, strings});
    app().showEditor();
    app().finishEditing();
    app().closeEditor();
    app().reopenEditor();
    app().applicationDidChangeScreenParameters();
    app().applicationDidBecomeActive();
    app().applicationWillTerminate();
    env.runUntilIdle();
    EXPECT_EQ(app().editorWindow(), nullptr);
    // The fixture records each new instance in launches, so an empty list means that
    // reopenEditor() started none.
    EXPECT_TRUE(launches.empty());
    EXPECT_EQ(app().applicationShouldTerminate(), platform::TerminateReply::now);

    // With the editor marked as seen, run() starts in shelf mode and leaves finishEditing()
    // without a window.
    platform_->userDefaults.set(AppDelegate::editorSeenKey, PropertyList(true));
    platform_->application.run();
    app().finishEditing();
    EXPECT_FALSE(model().hasWork()) << "no window to finish in";
    app().showEditor();
    settle();
    moveToHidden("C");
    // Hides the window without closeEditor(), while a move is pending. The window object still
    // exists, so finishEditing() has to look at its visibility and not just for its presence.
    app().editorWindow()->orderOut();
    app().finishEditing();
    EXPECT_FALSE(model().hasWork()) << "the window is not shown";
}

TEST_F(AppDelegateTest, AScreenChangeTheControllerReportsRefreshesTheOpenEditor) {
    struct Case {
        std::string name;
        std::vector<sim::ScenarioScreen> screens;
        bool refreshes;
    };
    for (const Case& c : {
             Case{"another display",
                  {{"Wide", Rect(0, 0, 1800, 900), std::nullopt, std::nullopt}},
                  true},
             Case{"the same display again",
                  {{"Main", Rect(0, 0, 1400, 800), std::nullopt, std::nullopt}},
                  false},
         }) {
        SCOPED_TRACE(c.name);
        launchWithEditor(std::string(launchBar));
        // A marker: a refresh clears the message, so it survives exactly when no refresh took
        // place.
        model().message().set("From before.");
        world().setScreens(c.screens);
        env.runUntilIdle();
        // Checked before settle(), while a refresh that has started is still reading; afterwards
        // loading would be false in both cases.
        EXPECT_EQ(model().loading().get(), c.refreshes);
        EXPECT_EQ(model().message()->has_value(), !c.refreshes);
        settle();
    }
}

TEST_F(AppDelegateTest, TheReopenEventShowsTheEditor) {
    makeDesktop(std::string(launchBar));
    // Starts in shelf mode, so the window seen below can only come from the reopen event.
    launchAgain();
    ASSERT_FALSE(isEditorShown());
    simApplication().reopen();
    env.runUntilIdle();
    EXPECT_TRUE(isEditorShown());
    EXPECT_TRUE(bar().arranging());
    settle();
}

TEST_F(AppDelegateTest, CommandWClosesTheEditorUnlessItMovesAndCommandQQuits) {
    launchWithEditor(std::string(launchBar));
    auto window = app().editorWindow();

    // While the items move, the close item is disabled and the window stays.
    moveToHidden("C");
    app().finishEditing();
    ASSERT_TRUE(model().moving().get());
    typeKey("command+w");
    EXPECT_TRUE(window->isVisible());
    settle();  // the apply folds and closes the window itself

    app().showEditor();
    settle();
    typeKey("command+w");
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(bar().arranging());
    EXPECT_FALSE(model().active());

    // Closed, there is nothing to close.
    app().closeEditor();
    typeKey("command+w");
    EXPECT_FALSE(window->isVisible());

    // Makes the zero below meaningful: there were status items to remove.
    ASSERT_GT(ownStatusItems(), 0U);
    // Calls the delegate directly, so the removal is seen apart from the command+q quit that
    // follows.
    app().applicationWillTerminate();
    EXPECT_EQ(ownStatusItems(), 0U) << "the status items leave the menu bar";
    typeKey("command+q");
    EXPECT_TRUE(simApplication().isTerminated());
}

TEST_F(AppDelegateTest, TheCloseItemIsEnabledOnlyForAVisibleEditorThatDoesNotMove) {
    makeDesktop(std::string(launchBar));
    launchAgain();
    const auto menu = platform_->application.mainMenu()->items().front()->submenu();
    const auto close = menu->itemWithTitle(text("menu.close"));
    ASSERT_NE(close, nullptr);
    // The menu brings its items' enabled state up to date in update(), so each check asks for that
    // first instead of reading an earlier state.
    const auto enabled = [&] {
        menu->update();
        return close->isEnabled();
    };
    EXPECT_FALSE(enabled()) << "no window yet";
    app().showEditor();
    settle();
    EXPECT_TRUE(enabled());
    moveToHidden("C");
    app().finishEditing();
    ASSERT_TRUE(model().moving().get());
    EXPECT_FALSE(enabled());
    settle();
    EXPECT_FALSE(enabled()) << "closed after the apply";
    // The item that opens the editor stays available while the editor is closed.
    EXPECT_TRUE(menu->itemWithTitle(text("menu.editor"))->isEnabled());
}

TEST_F(AppDelegateTest, AQuitWhilePositionsAreWrittenWaitsForTheWrite) {
    launchWithEditor(std::string(launchBar));
    moveToHidden("C");
    app().finishEditing();
    // Waits for the write itself: moving() is already true earlier, when a quit would not yet meet
    // a write in progress.
    ASSERT_TRUE(env.runUntil([&] { return model().writingPositions(); }));

    platform_->application.terminate();
    EXPECT_FALSE(simApplication().isTerminated());
    EXPECT_TRUE(simApplication().isAwaitingTerminationReply());
    EXPECT_TRUE(app().quitAfterSave());

    // No second terminate() is needed: once the write is done, the delayed reply lets the first
    // request go through.
    ASSERT_TRUE(env.runUntil([&] { return simApplication().isTerminated(); }));
    env.runUntilIdle();
    EXPECT_EQ(app().alerts().openCount(), 0U);
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(ownStatusItems(), 0U);
}

TEST_F(AppDelegateTest, AQuitWhileNothingIsWrittenEndsAtOnce) {
    launchWithEditor(std::string(launchBar));
    // The move is only pending, as finishEditing() is not called. An unapplied draft must not hold
    // up the quit.
    moveToHidden("C");
    platform_->application.terminate();
    EXPECT_TRUE(simApplication().isTerminated());
    EXPECT_FALSE(app().quitAfterSave());
}

// Becoming active again re-checks the access the user may have granted meanwhile: Accessibility
// always, posting events only where the editor drags (before 27.0.0).
TEST_F(AppDelegateTest, BecomingActiveRefreshesWhenAccessChanged) {
    enum class Change { none, accessibility, posting };
    struct Case {
        std::string_view version;
        Change change;
        bool refreshes;
    };
    // Posting access on the table system is the case to note: it changes, but the editor does not
    // drag there, so nothing is refreshed.
    for (const Case& c : {
             Case{tableSystem, Change::accessibility, true},
             Case{dragSystem, Change::accessibility, true},
             Case{dragSystem, Change::posting, true},
             Case{tableSystem, Change::posting, false},
             Case{dragSystem, Change::none, false},
         }) {
        SCOPED_TRACE(std::string(c.version) + " " + std::to_string(static_cast<int>(c.change)));
        makeDesktop(std::string(launchBar), c.version);
        // Withholds only the access under test before the launch; both are granted afterwards.
        // With Change::none both are granted from the start, so the second grant changes nothing.
        world().setAccessibilityTrusted(c.change != Change::accessibility);
        world().setPostEventAccess(c.change != Change::posting);
        launch();
        settle();
        ASSERT_TRUE(model().active());
        world().setAccessibilityTrusted(true);
        world().setPostEventAccess(true);

        app().applicationDidBecomeActive();
        // Read before settle(), which would let the refresh finish and hide that it had started.
        EXPECT_EQ(model().hasWork(), c.refreshes);
        settle();
        if (c.change == Change::accessibility) {
            EXPECT_EQ(model().hasAccess().get(), c.refreshes);
        } else if (c.change == Change::posting) {
            // On the table system this expects false although posting is now granted: without a
            // refresh, the model keeps the value it read at launch.
            EXPECT_EQ(model().canPost().get(), c.refreshes);
        }
    }
}

TEST_F(AppDelegateTest, BecomingActiveLeavesAClosedOrMovingEditorAlone) {
    launchWithEditor(std::string(launchBar));
    // Changes the access so that a re-check would have something to find; with unchanged access
    // the test would pass even if the moving editor were not left alone.
    world().setAccessibilityTrusted(false);
    moveToHidden("C");
    app().finishEditing();
    ASSERT_TRUE(model().moving().get());
    const bool accessBefore = model().hasAccess().get();
    app().applicationDidBecomeActive();
    EXPECT_EQ(model().hasAccess().get(), accessBefore);
    settle();

    // Ensures a closed editor whatever the apply left behind, so the second activation tests the
    // inactive model.
    app().closeEditor();
    ASSERT_FALSE(model().active());
    app().applicationDidBecomeActive();
    EXPECT_FALSE(model().hasWork());
}

}  // namespace
}  // namespace quorvane::test
