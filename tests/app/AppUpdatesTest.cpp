// The application's updates on the simulated update service: the items in the main menu, the
// reminder a scheduled find leaves on the toggle, the two settings, and an update relaunch that
// waits for the editor's work.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegateFixture.h"

namespace quorvane::test {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view updatesBar = "A B | | C clock!";
// Offers version 1.4.0 and puts the scheduled check at 30 seconds, which is why the test using it
// moves the clock by 31.
const std::string scheduledFind = R"({"available": "1.4.0", "scheduledCheckAfter": 30})";
// The inner braces are one launch with an empty argument list. With the outer pair alone the list
// would be empty and mean no launch at all.
const std::vector<std::vector<std::string>> oneRelaunch{{}};

// Menu items are looked up by action and not by title, because the check item's title changes
// while a reminder is up. Each lookup also validates the menu, so state is read through a new
// lookup after every change.
class AppUpdatesTest : public AppDelegateTest {
  protected:
    std::shared_ptr<platform::Menu> appMenu() {
        // The application menu is the submenu of the main menu's first item.
        return platform_->application.mainMenu()->items().front()->submenu();
    }
    // The item of that action in the menu or its submenus, as validated for display.
    std::shared_ptr<platform::MenuItem> item(std::string_view action) {
        // A missing item is recorded as a failure but still returned as null, so a caller that
        // goes on to use it checks first.
        auto found = find(*appMenu(), action);
        EXPECT_NE(found, nullptr) << "no item for " << action;
        return found;
    }
    static std::shared_ptr<platform::MenuItem> find(platform::Menu& menu, std::string_view action) {
        for (const auto& entry : menu.items()) {
            if (entry->action() == action) {
                // Validation runs on the menu that directly holds the entry, which may be a
                // submenu, so that its title, state and enabled flag are current when the caller
                // reads them.
                menu.update();
                return entry;
            }
            // Submenus are searched depth first and the first match wins; an entry without a
            // submenu is passed over.
            if (const auto submenu = entry->submenu()) {
                if (auto inside = find(*submenu, action)) {
                    return inside;
                }
            }
        }
        return nullptr;
    }
    void choose(std::string_view action) {
        const auto chosen = item(action);
        ASSERT_NE(chosen, nullptr);
        // The action goes straight to the target without asking whether the item is enabled, so a
        // test can also perform a disabled item's action.
        chosen->target()->performAction(chosen->action(), *chosen);
        env.runUntilIdle();
    }
    // The user's check, answered by the feed.
    void checkAsUser() {
        choose(AppUpdates::Action::check);
        // Choosing the item only starts the check; the clock has to move before the feed's answer
        // is in.
        env.fastForwardBy(2s);
    }
    std::string toggleSymbol() { return bar().toggle()->button()->image()->name(); }
    std::string toggleHelp() { return bar().toggle()->button()->accessibilityHelp().value_or(""); }
    sim::SimUpdater& service() { return desktop_->updater(); }
};

TEST_F(AppUpdatesTest, TheMainMenuHoldsTheUpdateItemsBetweenItsSeparators) {
    makeDesktop(std::string(updatesBar));
    launchAgain();
    std::vector<std::string> titles;
    for (const auto& entry : appMenu()->items()) {
        titles.push_back(entry->isSeparatorItem() ? "-" : entry->title());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{text("menu.editor"), text("menu.close"), "-",
                                                text("update.check"), text("update.settings"), "-",
                                                text("menu.quit")}));
    const auto settings = appMenu()->itemWithTitle(text("update.settings"))->submenu();
    ASSERT_NE(settings, nullptr);
    std::vector<std::string> inside;
    for (const auto& entry : settings->items()) {
        // Title and action are joined into one string, so a right title on the wrong action fails
        // as well.
        inside.push_back(entry->title() + " " + entry->action());
    }
    EXPECT_EQ(inside, (std::vector<std::string>{text("update.autoCheck") + " toggleChecks",
                                                text("update.autoInstall") + " toggleInstall"}));
    for (const auto action : {AppUpdates::Action::check, AppUpdates::Action::toggleChecks,
                              AppUpdates::Action::toggleInstall}) {
        const auto entry = item(action);
        ASSERT_NE(entry, nullptr);
        // Compares identity: the target must be the application's own updates object, seen through
        // the same base type.
        EXPECT_EQ(entry->target().get(), static_cast<platform::MenuTarget*>(&app().updates()));
        EXPECT_EQ(entry->keyEquivalent(), "");
    }
}

TEST_F(AppUpdatesTest, OnlyAFindWithoutTheUserAskingLeavesAReminderUntilTheCycleEnds) {
    struct Case {
        const char* name;
        bool scheduled;
    };
    // The same feed serves both cases, so only who asked for the check decides whether a reminder
    // stays.
    for (const Case& c : {Case{"scheduled", true}, Case{"user's", false}}) {
        SCOPED_TRACE(c.name);
        updatesFeed = scheduledFind;
        makeDesktop(std::string(updatesBar));
        launchAgain();
        // The toggle's symbol is compared below, so it is read in one known state, folded.
        ASSERT_TRUE(env.runUntil([&] { return bar().folded().get(); }));
        if (c.scheduled) {
            // One second past the scheduled time, and the check must have finished before its
            // result is looked at.
            env.fastForwardBy(31s);
            ASSERT_FALSE(service().isChecking());
            EXPECT_EQ(service().promptedVersion(), std::nullopt) << "behind other applications";
        } else {
            checkAsUser();
            EXPECT_EQ(service().promptedVersion(), "1.4.0");
        }
        // One expected value for both the updates object and the bar: 1.4.0 after the scheduled
        // find, nothing after the user's, whose prompt is already up.
        const auto reminded = c.scheduled ? std::optional<std::string>("1.4.0") : std::nullopt;
        EXPECT_EQ(app().updates().availableVersion(), reminded);
        EXPECT_EQ(bar().availableUpdate(), reminded);
        EXPECT_EQ(toggleSymbol(), c.scheduled ? "chevron.down.circle.fill" : "chevron.down");
        EXPECT_EQ(toggleHelp(),
                  c.scheduled ? strings.format("update.reminder", {"1.4.0"}) : text("toggle.tip"));
        EXPECT_EQ(
            item(AppUpdates::Action::check)->title(),
            c.scheduled ? strings.format("update.available", {"1.4.0"}) : text("update.check"));

        // The user brings the found update up, and closes its prompt: the cycle ends.
        if (c.scheduled) {
            // The user asking now must not turn the scheduled find into the user's own, which
            // would drop the reminder before the cycle is over.
            checkAsUser();
            EXPECT_EQ(app().updates().availableVersion(), reminded) << "still the scheduled find";
        }
        // Closing the prompt ends the cycle in both cases, and the version, symbol, help text and
        // menu title all have to return to their plain form.
        service().dismissPrompt();
        env.runUntilIdle();
        EXPECT_EQ(app().updates().availableVersion(), std::nullopt);
        EXPECT_EQ(toggleSymbol(), "chevron.down");
        EXPECT_EQ(toggleHelp(), text("toggle.tip"));
        EXPECT_EQ(item(AppUpdates::Action::check)->title(), text("update.check"));
    }
}

TEST_F(AppUpdatesTest, TheCheckItemIsEnabledWhenTheUpdaterCanCheck) {
    // The check takes 3 seconds, long enough to look at the item in the middle of it.
    updatesFeed = R"({"available": "1.4.0", "checkDuration": 3})";
    makeDesktop(std::string(updatesBar));
    launchAgain();
    EXPECT_TRUE(service().isStarted()) << "the launch starts the updater";
    EXPECT_TRUE(item(AppUpdates::Action::check)->isEnabled());
    // This runs the loop until idle but does not move the clock by those seconds, so the check is
    // still going on in the next lines.
    choose(AppUpdates::Action::check);
    EXPECT_TRUE(service().isChecking());
    EXPECT_FALSE(item(AppUpdates::Action::check)->isEnabled());
    env.fastForwardBy(3s);
    EXPECT_TRUE(item(AppUpdates::Action::check)->isEnabled());
}

TEST_F(AppUpdatesTest, TheSettingsItemsFlipTheServicesSettingsAndShowThem) {
    struct Case {
        const char* name;
        bool allowed;
    };
    for (const Case& c : {Case{"allowed", true}, Case{"not allowed", false}}) {
        SCOPED_TRACE(c.name);
        // Builds a feed with a single setting, such as {"allowsAutomaticUpdates": true} for the
        // first case.
        updatesFeed =
            std::string(R"({"allowsAutomaticUpdates": )") + (c.allowed ? "true" : "false") + "}";
        makeDesktop(std::string(updatesBar));
        launchAgain();
        const auto checks = item(AppUpdates::Action::toggleChecks);
        const auto install = item(AppUpdates::Action::toggleInstall);
        // The starting values are the same in both cases: checks on, installs off. Permission only
        // affects whether the install item can be used.
        EXPECT_EQ(checks->state(), platform::ControlState::on);
        EXPECT_EQ(install->state(), platform::ControlState::off);
        EXPECT_TRUE(checks->isEnabled());
        EXPECT_EQ(install->isEnabled(), c.allowed);

        // Flipped twice, off and on again, to show that the action reverses the current value and
        // does not set a fixed one.
        choose(AppUpdates::Action::toggleChecks);
        EXPECT_FALSE(service().automaticallyChecksForUpdates());
        EXPECT_EQ(item(AppUpdates::Action::toggleChecks)->state(), platform::ControlState::off);
        choose(AppUpdates::Action::toggleChecks);
        EXPECT_TRUE(service().automaticallyChecksForUpdates());

        // Where automatic updates are not allowed the item is disabled, yet the action is still
        // performed here; the setting must stay off, and so must the mark.
        choose(AppUpdates::Action::toggleInstall);
        EXPECT_EQ(service().automaticallyDownloadsUpdates(), c.allowed);
        EXPECT_EQ(item(AppUpdates::Action::toggleInstall)->state(),
                  c.allowed ? platform::ControlState::on : platform::ControlState::off);
    }
}

TEST_F(AppUpdatesTest, InstallingDuringPendingMovesRelaunchesOnceTheEditorCloses) {
    updatesFeed = R"({"available": "1.4.0"})";
    launchWithEditor(std::string(updatesBar));
    // This pending move is what makes the application hold the relaunch when the update is
    // installed.
    moveToHidden("C");
    app().updates().check();
    env.fastForwardBy(2s);
    service().installUpdate();
    env.runUntilIdle();
    EXPECT_TRUE(app().isRestartHeld());
    EXPECT_TRUE(model().updateWaiting().get());
    // The hold has to keep both halves back: no new instance starts, and this one does not end.
    EXPECT_TRUE(launches.empty());
    EXPECT_FALSE(simApplication().isTerminated());

    app().closeEditor();
    // The held relaunch is not run from inside the close, so the loop has to turn before the
    // launch can be seen.
    env.runUntilIdle();
    EXPECT_EQ(launches, oneRelaunch) << "a new instance, without arguments";
    EXPECT_TRUE(simApplication().isTerminated());
    EXPECT_FALSE(bar().isPreparing()) << "the shelf does not start";
    EXPECT_EQ(service().installedVersion(), "1.4.0");
}

TEST_F(AppUpdatesTest, WithoutItsCallbacksSetTheUpdatesStillAnswer) {
    makeDesktop(std::string(updatesBar));
    // Made on its own and not by the application, so none of the callbacks that link it to the
    // editor and the toggle are set.
    const auto updates = AppUpdates::make({*platform_, strings});
    EXPECT_FALSE(updates->updaterShouldPostponeRelaunch([] {})) << "nothing holds it";
    // A find the user did not ask for is remembered even with nobody to tell, and the end of the
    // session clears it again.
    updates->standardUserDriverWillHandleShowingUpdate({"2.0"}, {.userInitiated = false});
    EXPECT_EQ(updates->availableVersion(), "2.0");
    updates->updaterWillEndUpdateSession();
    EXPECT_EQ(updates->availableVersion(), std::nullopt);
}

// The same steps as with pending moves, but without the move. The editor is open and is never
// closed by the test, so an open window alone must not hold the relaunch.
TEST_F(AppUpdatesTest, InstallingWithNothingPendingRelaunchesAtOnce) {
    updatesFeed = R"({"available": "1.4.0"})";
    launchWithEditor(std::string(updatesBar));
    app().updates().check();
    env.fastForwardBy(2s);
    service().installUpdate();
    env.runUntilIdle();
    EXPECT_FALSE(app().isRestartHeld());
    EXPECT_EQ(launches, oneRelaunch);
    EXPECT_TRUE(simApplication().isTerminated());
}

}  // namespace
}  // namespace quorvane::test
