// The simulated software-update service: when its checks run and what they find, what it asks
// and tells the delegate, its prompt, the relaunch that installs, and its settings kept in the
// user defaults over one home.

#include <gtest/gtest.h>


#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/PropertyList.h"
#include "base/TaskEnvironment.h"
#include "sim/Desktop.h"
#include "sim/UserActionError.h"
#include "sim/files/HomeFolder.h"
#include "sim/scenario/Scenario.h"

namespace quorvane::sim::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Records what the service puts to it, in order, and answers as the test says.
class RecordingDelegate final : public platform::UpdaterDelegate {
  public:
    // The log strings are compared literally by the tests. A question mark ends the entries for
    // calls whose return value steers the service.
    bool supportsGentleScheduledUpdateReminders() override {
        calls.push_back("gentle?");
        return gentle;
    }
    // Returning false declines the standard prompt for a find that would not get focus at once, as
    // an application with its own gentle reminder would.
    bool standardUserDriverShouldHandleShowingScheduledUpdate(const platform::UpdateItem& update,
                                                              bool immediateFocus) override {
        calls.push_back("show " + update.displayVersion + (immediateFocus ? " focused?" : "?"));
        return immediateFocus;
    }
    void standardUserDriverWillHandleShowingUpdate(const platform::UpdateItem& update,
                                                   platform::UpdateUserState state) override {
        calls.push_back("showing " + update.displayVersion + (state.userInitiated ? " asked" : ""));
    }
    void updaterWillEndUpdateSession() override { calls.push_back("end"); }
    // Returning true holds the relaunch back, and the stored callback is then the means to run it.
    // When hold is false the callback is dropped and the service goes on by itself.
    bool updaterShouldPostponeRelaunch(std::function<void()> relaunch) override {
        calls.push_back("postpone?");
        if (hold) {
            held = std::move(relaunch);
        }
        return hold;
    }

    std::vector<std::string> calls;
    bool gentle = true;
    bool hold = false;
    std::function<void()> held;
};

using Calls = std::vector<std::string>;

// The argument is pasted in as the value of "updates", so it must be a complete JSON object.
std::string updatesDesktop(const std::string& updates) {
    return R"({
  "screens": [ { "name": "Main", "frame": [0, 0, 1000, 700] } ],
  "applications": [
    { "pid": 310, "name": "Finder", "bundleIdentifier": "com.apple.finder", "frontmost": true }
  ],
  "updates": )" +
           updates + "}";
}

// The scheduled check comes due 30 seconds after the updater starts and takes 2, so its result is
// there at 32 seconds.
const std::string scheduledFeed =
    R"({"available": "1.4.0", "scheduledCheckAfter": 30, "checkDuration": 2})";

// A test calls start, which makes a controller without starting it, then startUpdater, and moves
// virtual time on with runFor. The home and the launches outlast a second start, while the
// delegate is new each time.
class SimUpdaterTest : public ::testing::Test {
  protected:
    void start(const std::string& updates) {
        // The controller goes before the desktop whose updater made it.
        controller_.reset();
        desktop_.reset();
        Desktop::Options options;
        options.processIdentifier = 4242;
        options.home = home.path();
        // Starts no process: it notes the arguments and answers with an identifier other than the
        // application's own 4242.
        options.instanceLauncher = [this](const std::vector<std::string>& arguments) {
            launches.push_back(arguments);
            return std::optional<std::int32_t>(4243);
        };
        desktop_ = std::make_unique<Desktop>(env.loop(), Scenario::parse(updatesDesktop(updates)),
                                             options);
        // A new delegate has an empty log and the default answers, so a test sets gentle or hold
        // after calling start.
        delegate = std::make_shared<RecordingDelegate>();
        controller_ = desktop_->updater().makeStandardController(delegate);
        env.runUntilIdle();
    }
    void startUpdater() {
        controller_->startUpdater();
        env.runUntilIdle();
    }
    // The application in front: the prompt of a scheduled find has its focus.
    void activate() {
        desktop_->world().activateApplication(desktop_->world().ownProcessIdentifier());
        env.runUntilIdle();
    }
    void runFor(Duration duration) { env.fastForwardBy(duration); }
    // A user's check, answered.
    void checkAsUser() {
        // Five virtual seconds outlast the checks in these tests, so the answer is there on
        // return.
        controller_->checkForUpdates();
        runFor(5s);
    }

    SimUpdater& updater() { return desktop_->updater(); }
    platform::UpdaterController& controller() { return *controller_; }
    bool terminated() { return desktop_->windowSystem().application().isTerminated(); }

    // Members are destroyed in reverse order, so the controller goes before the desktop, and the
    // desktop before the home and the loop it uses.
    TaskEnvironment env;
    HomeFolder home = HomeFolder::temporary();
    std::unique_ptr<Desktop> desktop_;
    std::unique_ptr<platform::UpdaterController> controller_;
    std::shared_ptr<RecordingDelegate> delegate;
    std::vector<std::vector<std::string>> launches;
};

TEST_F(SimUpdaterTest, TheScheduledCheckComesDueAfterItsTimeAndTakesTheFeedsTime) {
    start(scheduledFeed);
    EXPECT_FALSE(controller().canCheckForUpdates()) << "not started";
    startUpdater();
    EXPECT_TRUE(controller().canCheckForUpdates());
    // At 29 seconds nothing has happened, at 30 the check is running, and at 32 it has ended with
    // its find.
    runFor(29s);
    EXPECT_TRUE(delegate->calls.empty());
    runFor(1s);
    EXPECT_TRUE(updater().isChecking());
    EXPECT_FALSE(controller().canCheckForUpdates()) << "while the check runs";
    runFor(2s);
    EXPECT_FALSE(updater().isChecking());
    EXPECT_TRUE(controller().canCheckForUpdates());
    // The application is behind, so the delegate is asked without focus and declines. It is still
    // told of the find, but no prompt opens.
    EXPECT_EQ(delegate->calls, (Calls{"gentle?", "show 1.4.0?", "showing 1.4.0"}));
    EXPECT_EQ(updater().promptedVersion(), std::nullopt) << "the application was not in front";

    // Started once: no second scheduled check.
    controller().startUpdater();
    // Long enough for a second schedule of 30 and 2 seconds to show up as more calls.
    runFor(60s);
    EXPECT_EQ(delegate->calls.size(), 3U);
}

TEST_F(SimUpdaterTest, AScheduledFindIsPromptedWhenTheDelegateLetsIt) {
    struct Case {
        const char* name;
        bool active;
        bool gentle;
        Calls calls;
        bool prompted;
    };
    // In front, the delegate accepts and the prompt opens; behind, it declines. Without gentle
    // reminders it is not asked who shows the update, and the prompt opens although the
    // application is behind.
    const Case cases[] = {
        {"inFront", true, true, {"gentle?", "show 1.4.0 focused?", "showing 1.4.0"}, true},
        {"behind", false, true, {"gentle?", "show 1.4.0?", "showing 1.4.0"}, false},
        {"noGentleReminders", false, false, {"gentle?", "showing 1.4.0"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(scheduledFeed);
        delegate->gentle = c.gentle;
        startUpdater();
        if (c.active) {
            activate();
        }
        // Runs the scheduled check now instead of after 30 seconds, so the 2 seconds of the check
        // itself are all that has to pass.
        updater().checkNow();
        runFor(2s);
        EXPECT_EQ(delegate->calls, c.calls);
        EXPECT_EQ(updater().promptedVersion().has_value(), c.prompted);
        // The transcript gets its line from the prompt, so it stays empty when the delegate
        // declined.
        EXPECT_EQ(!updater().transcript().empty(), c.prompted);
    }
}

TEST_F(SimUpdaterTest, AUsersCheckShowsTheUpdateOrEndsAtOnceWithNone) {
    start(R"({"available": "1.4.0"})");
    startUpdater();
    checkAsUser();
    // A check the user asked for skips both questions to the delegate and goes straight to showing
    // the update.
    EXPECT_EQ(delegate->calls, (Calls{"showing 1.4.0 asked"}));
    EXPECT_EQ(updater().transcript(), "update prompt \"1.4.0\" is available\n");
    updater().dismissPrompt();
    // Closing the prompt ends the update session. Until then the delegate has not heard "end".
    EXPECT_EQ(delegate->calls.back(), "end");
    EXPECT_EQ(updater().promptedVersion(), std::nullopt);

    start(R"({})");
    startUpdater();
    checkAsUser();
    // With nothing available there is nothing to show, so the end of the session is all the
    // delegate hears.
    EXPECT_EQ(delegate->calls, (Calls{"end"}));
    EXPECT_EQ(updater().promptedVersion(), std::nullopt);
}

TEST_F(SimUpdaterTest, AUsersCheckShowsTheUpdateAScheduledCheckFoundWithoutAskingTheFeed) {
    start(scheduledFeed);
    startUpdater();
    updater().checkNow();
    runFor(2s);
    ASSERT_EQ(updater().promptedVersion(), std::nullopt);
    controller().checkForUpdates();
    // No time passes between the request and these checks, so the result comes from the earlier
    // find and not from a new check of 2 seconds.
    EXPECT_FALSE(updater().isChecking());
    EXPECT_EQ(delegate->calls.back(), "showing 1.4.0 asked");
    EXPECT_EQ(updater().promptedVersion(), "1.4.0");
}

TEST_F(SimUpdaterTest, TheUsersActionsThatCannotBeDoneSayWhy) {
    struct Case {
        const char* name;
        std::string feed;
        std::function<void()> before;
        std::function<void(SimUpdater&)> action;
        std::string message;
    };
    const auto nothing = [] {};
    const auto started = [this] { startUpdater(); };
    const auto checkNow = [](SimUpdater& u) { u.checkNow(); };
    const Case cases[] = {
        {"checkBeforeStart", scheduledFeed, nothing, checkNow,
         "no update check is scheduled: the updater has not started"},
        {"checkWithChecksOff", R"({"available": "1.4.0", "automaticChecks": false})", started,
         checkNow, "no update check is scheduled: automatic checks are off"},
        {"checkDuringACheck", scheduledFeed,
         [this] {
             startUpdater();
             updater().checkNow();
         },
         checkNow, "no update check is scheduled: an update cycle is under way"},
        {"installWithoutPrompt", scheduledFeed, started, [](SimUpdater& u) { u.installUpdate(); },
         "no update prompt is open to install from"},
        {"dismissWithoutPrompt", scheduledFeed, started, [](SimUpdater& u) { u.dismissPrompt(); },
         "no update prompt is open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.feed);
        c.before();
        // Taken after the preparation, which may log calls of its own, so the comparison below
        // covers the action alone.
        const Calls before = delegate->calls;
        try {
            c.action(updater());
            // Reached only if the action returned without throwing.
            ADD_FAILURE() << "done";
        } catch (const UserActionError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
        EXPECT_EQ(delegate->calls, before);
        EXPECT_FALSE(terminated());
    }
}

TEST_F(SimUpdaterTest, AutomaticChecksOffSkipTheScheduledCheck) {
    start(R"({"available": "1.4.0", "scheduledCheckAfter": 30, "automaticChecks": false})");
    startUpdater();
    // Well past the 30 seconds of the schedule, so it is the switch that keeps the check from
    // running.
    runFor(60s);
    EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(SimUpdaterTest, InstallingRelaunchesOnceAndTheNextProcessFindsNothing) {
    start(R"({"available": "1.4.0"})");
    startUpdater();
    checkAsUser();
    // Set before installing, since the delegate is asked during the installation.
    delegate->hold = true;
    updater().installUpdate();
    env.runUntilIdle();
    EXPECT_EQ(delegate->calls.back(), "postpone?");
    EXPECT_FALSE(terminated()) << "held back";
    EXPECT_TRUE(launches.empty());
    EXPECT_TRUE(updater().isRelaunchHeld());
    EXPECT_FALSE(controller().canCheckForUpdates()) << "the installation waits";
    // Nothing is recorded while the relaunch is held, so the version does not yet count as
    // installed.
    EXPECT_EQ(updater().installedVersion(), std::nullopt);

    // A copy, so that the same callback can be run a second time below.
    const auto relaunch = delegate->held;
    relaunch();
    env.runUntilIdle();
    EXPECT_EQ(delegate->calls.back(), "end");
    EXPECT_TRUE(terminated());
    // This is one launch with an empty argument list, not an empty list of launches.
    EXPECT_EQ(launches, (std::vector<std::vector<std::string>>{{}})) << "no arguments";
    EXPECT_EQ(updater().installedVersion(), "1.4.0");
    relaunch();
    env.runUntilIdle();
    EXPECT_EQ(launches.size(), 1U) << "a relaunch runs once";

    // The next process over the home.
    start(R"({"available": "1.4.0"})");
    startUpdater();
    checkAsUser();
    // The installed version was kept below the home, so the same 1.4.0 in the feed is no longer an
    // update.
    EXPECT_EQ(delegate->calls, (Calls{"end"}));
}

TEST_F(SimUpdaterTest, AUsersCheckStartsOnlyWhenTheUpdaterCanCheck) {
    start(R"({"available": "1.4.0", "checkDuration": 3})");
    controller().checkForUpdates();
    // Calling too early is ignored without an error, and the request is not kept for when the
    // updater starts.
    runFor(5s);
    EXPECT_TRUE(delegate->calls.empty()) << "not started";
    startUpdater();
    controller().checkForUpdates();
    runFor(1s);
    // The first check takes 3 seconds and 1 has passed. This call is dropped, not queued: 5
    // seconds later there is still a single answer.
    controller().checkForUpdates();
    runFor(5s);
    EXPECT_EQ(delegate->calls, (Calls{"showing 1.4.0 asked"})) << "one check at a time";
}

TEST_F(SimUpdaterTest, ANewControllerIsANewUpdaterNotStarted) {
    start(scheduledFeed);
    startUpdater();
    // Made while the first controller still exists, so the reset that follows must take away the
    // first one's schedule without cutting the delegate off from the new one.
    auto next = updater().makeStandardController(delegate);
    controller_.reset();
    EXPECT_FALSE(next->canCheckForUpdates());
    runFor(60s);
    EXPECT_TRUE(delegate->calls.empty()) << "the first one's schedule went with it";
    next->startUpdater();
    next->checkForUpdates();
    runFor(2s);
    EXPECT_EQ(delegate->calls, (Calls{"showing 1.4.0 asked"})) << "the new one has the delegate";
}

// Answers every request to terminate with a refusal.
class StayingApplication final : public platform::ApplicationDelegate {
  public:
    // Makes the application refuse to quit, so a relaunch gets as far as asking it to end and no
    // further.
    platform::TerminateReply applicationShouldTerminate() override {
        return platform::TerminateReply::cancel;
    }
};

TEST_F(SimUpdaterTest, ARelaunchTheApplicationDoesNotEndForStartsNothing) {
    start(R"({"available": "1.4.0"})");
    const auto staying = std::make_shared<StayingApplication>();
    desktop_->windowSystem().application().setDelegate(staying);
    startUpdater();
    checkAsUser();
    updater().installUpdate();
    env.runUntilIdle();
    EXPECT_FALSE(terminated());
    // The new instance is launched only once the application has ended; otherwise two instances
    // would run side by side.
    EXPECT_TRUE(launches.empty());
    // The installation is recorded even though the application stays, so it does not depend on the
    // quit succeeding.
    EXPECT_EQ(updater().installedVersion(), "1.4.0") << "found installed at the next launch";
}

TEST_F(SimUpdaterTest, AnInstallationThatCannotBeRecordedStillRelaunches) {
    // A file where the record's folder would go.
    fs::create_directories(home.path() / "Library" / "Application Support");
    // A plain file with the folder's name keeps the folder from being created, which makes the
    // write of the record fail.
    std::ofstream(home.path() / "Library" / "Application Support" / "com.quorvane.Quorvane") << "x";
    start(R"({"available": "1.4.0"})");
    startUpdater();
    checkAsUser();
    updater().installUpdate();
    env.runUntilIdle();
    EXPECT_TRUE(terminated());
    // Failing to write the record must not stop the relaunch. The cost is that no installed
    // version is known afterwards.
    EXPECT_EQ(launches.size(), 1U);
    EXPECT_EQ(updater().installedVersion(), std::nullopt) << "offered again next time";
}

TEST_F(SimUpdaterTest, AHeldRelaunchRunAfterTheDesktopIsGoneDoesNothing) {
    start(R"({"available": "1.4.0"})");
    startUpdater();
    checkAsUser();
    delegate->hold = true;
    updater().installUpdate();
    // The delegate belongs to the fixture and outlives the desktop, as a real holder of the
    // callback may. The callback therefore must not reach into the destroyed desktop.
    const auto relaunch = delegate->held;
    controller_.reset();
    desktop_.reset();
    relaunch();
    env.runUntilIdle();
    EXPECT_TRUE(launches.empty());
}

TEST_F(SimUpdaterTest, ARelaunchNotHeldRunsAtOnce) {
    start(R"({"available": "1.4.0"})");
    startUpdater();
    checkAsUser();
    updater().installUpdate();
    env.runUntilIdle();
    // With nothing held, the delegate is asked about postponing first and hears the end of the
    // session afterwards, without the test running the callback.
    EXPECT_EQ(delegate->calls, (Calls{"showing 1.4.0 asked", "postpone?", "end"}));
    EXPECT_TRUE(terminated());
    EXPECT_EQ(launches.size(), 1U);
}

TEST_F(SimUpdaterTest, SettingsStartAsTheScenarioSaysAndAreKeptInTheUserDefaults) {
    start(R"({"automaticChecks": false, "automaticDownloads": true})");
    EXPECT_FALSE(controller().automaticallyChecksForUpdates());
    EXPECT_TRUE(controller().automaticallyDownloadsUpdates());
    controller().setAutomaticallyChecksForUpdates(true);
    controller().setAutomaticallyDownloadsUpdates(false);
    // Writes the defaults below the home, where the next desktop reads them.
    ASSERT_TRUE(desktop_->userDefaults().synchronize());

    // The scenario repeats the opposite of both stored values, so the checks below pass only if
    // the defaults outrank it.
    start(R"({"automaticChecks": false, "automaticDownloads": true})");
    EXPECT_TRUE(controller().automaticallyChecksForUpdates());
    EXPECT_FALSE(controller().automaticallyDownloadsUpdates());
    EXPECT_TRUE(desktop_->userDefaults().boolean(SimUpdater::automaticChecksKey));

    // A value that is no switch counts as none.
    desktop_->userDefaults().set(SimUpdater::automaticChecksKey, PropertyList(std::string("on")));
    // The stored true was in force until the string replaced it, so "on" is not taken for true.
    EXPECT_FALSE(controller().automaticallyChecksForUpdates());
}

TEST_F(SimUpdaterTest, AutomaticDownloadsStayOffWhereNotAllowed) {
    start(R"({"automaticDownloads": true, "allowsAutomaticUpdates": false})");
    EXPECT_FALSE(controller().allowsAutomaticUpdates());
    EXPECT_FALSE(controller().automaticallyDownloadsUpdates());
    // The setter has no effect here and, as the last check shows, stores nothing that could take
    // effect on a later desktop.
    controller().setAutomaticallyDownloadsUpdates(true);
    EXPECT_FALSE(controller().automaticallyDownloadsUpdates());
    EXPECT_FALSE(desktop_->userDefaults().object(SimUpdater::automaticDownloadsKey));
}

TEST_F(SimUpdaterTest, AControllerThatIsGoneHearsNothingMore) {
    start(scheduledFeed);
    startUpdater();
    // The desktop and its loop live on. Time then passes the 30 seconds, so a schedule left behind
    // by the controller would reach the delegate.
    controller_.reset();
    runFor(60s);
    EXPECT_TRUE(delegate->calls.empty());
}

}  // namespace
}  // namespace quorvane::sim::test
