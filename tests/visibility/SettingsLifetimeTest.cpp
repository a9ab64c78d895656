/*
 * Checks the object that owns a hidden Settings instance through a separate watcher process.
 * Creating it checks the instance, launches the watcher and waits for its ready byte; releasing or
 * destroying it writes one release byte, after which the watcher ends and Settings keeps running.
 * The watchers are real processes, so their end is awaited in real time. A forwarding layer counts
 * launches, writes and open descriptors and can inject faults, which shows whether a failed setup
 * leaves anything behind.
 */
#include <gtest/gtest.h>

#include <functional>

#include "sim/apps/ProcessTable.h"
#include "support/ForwardingProcesses.h"
#include "support/SettingsDesktop.h"
#include "support/Spawned.h"
#include "visibility/BackendError.h"
#include "visibility/SettingsLifetime.h"
#include "visibility/WatcherArguments.h"

namespace quorvane {
namespace {

using test::ForwardingProcesses;

// A process missing from the table counts as gone, as does one that has ended but is still listed.
bool gone(std::int32_t pid) {
    const auto process = sim::ProcessTable::process(pid);
    return !process || process->hasEnded();
}

// Waits, in real time, until the watcher process has ended (and its owner reaped it).
bool watcherEnds(std::int32_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + test::processPatience;
    while (!gone(pid)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The order of the members matters: `processes` and `instance` are both built from `desktop`,
// which must therefore be declared first.
class SettingsLifetimeTest : public ::testing::Test {
  protected:
    SettingsLifetimeTest() : instance(desktop.openHiddenInstance()) {}

    SettingsLifetime::Services services() { return {processes, desktop.desktop->systemInfo()}; }

    test::SettingsDesktop desktop{std::string(test::settingsScenario)};
    ForwardingProcesses processes{desktop.desktop->processes()};
    platform::RunningApplication instance;
};

// Releases twice and then destroys the object, three occasions on which the byte could be written,
// and expects a single write.
TEST_F(SettingsLifetimeTest, TheWatcherWatchesUntilReleasedAndTheByteIsWrittenOnce) {
    ASSERT_TRUE(instance.isHidden);
    std::int32_t watcher = 0;
    {
        SettingsLifetime lifetime(instance, services());
        watcher = lifetime.watcherProcessIdentifier();
        EXPECT_EQ(processes.launches(), 1);
        const auto& request = processes.lastRequest();
        EXPECT_EQ(request.executable, test::selfExecutable());
        // The watcher gets its owner's process identifier, then that of Settings and its launch
        // time, in this order.
        EXPECT_EQ(
            request.arguments,
            (std::vector<std::string>{"--watch-owned-settings", std::to_string(::getpid()),
                                      std::to_string(instance.processIdentifier),
                                      WatcherArguments::formatLaunchTime(*instance.launchDate)}));
        EXPECT_FALSE(gone(watcher));
        // Only the write end of the watcher's input is still open here.
        EXPECT_EQ(processes.openDescriptors(), 1);
        lifetime.release();
        EXPECT_TRUE(lifetime.isReleased());
        lifetime.release();
    }
    EXPECT_TRUE(watcherEnds(watcher));
    EXPECT_EQ(processes.openDescriptors(), 0);
    // A release ends the watcher but must leave Settings running.
    EXPECT_TRUE(desktop.runs(instance.processIdentifier));
    EXPECT_EQ(processes.writes(), 1) << "one release byte";
}

// Leaving the scope without release() must have the same effect, or the watcher would outlive its
// owner's interest in it.
TEST_F(SettingsLifetimeTest, DiscardingAnUnreleasedLifetimeReleasesIt) {
    std::int32_t watcher = 0;
    {
        SettingsLifetime lifetime(instance, services());
        watcher = lifetime.watcherProcessIdentifier();
    }
    EXPECT_TRUE(watcherEnds(watcher));
    EXPECT_TRUE(desktop.runs(instance.processIdentifier));
}

// Each case spoils one property of an otherwise acceptable instance. The refusal must come before
// the launch, so the counts are still zero after all the cases.
TEST_F(SettingsLifetimeTest, OnlyAHiddenInactiveSettingsInstanceIsTakenAndNothingStarts) {
    struct Case {
        std::string name;
        std::function<void(platform::RunningApplication&)> change;
    };
    const Case cases[] = {
        {"shown", [](auto& a) { a.isHidden = false; }},
        {"active", [](auto& a) { a.isActive = true; }},
        {"no launch date", [](auto& a) { a.launchDate.reset(); }},
        {"no bundle", [](auto& a) { a.bundleURL.reset(); }},
        {"installed elsewhere", [](auto& a) { a.bundleURL = "/Applications/System Settings.app"; }},
        {"another application", [](auto& a) { a.bundleIdentifier = "com.example.settings"; }},
    };
    for (const Case& c : cases) {
        // Works on a copy, so that one case's change does not reach the next.
        platform::RunningApplication changed = instance;
        c.change(changed);
        try {
            SettingsLifetime lifetime(changed, services());
            ADD_FAILURE() << c.name << ": owned";
        } catch (const BackendError& error) {
            EXPECT_EQ(error.which(), BackendError::Case::launch) << c.name;
        }
    }
    EXPECT_EQ(processes.launches(), 0);
    EXPECT_EQ(processes.openDescriptors(), 0);
    // A trailing separator is the same bundle.
    platform::RunningApplication slashed = instance;
    slashed.bundleURL = *instance.bundleURL + "/";
    SettingsLifetime lifetime(slashed, services());
    EXPECT_EQ(processes.launches(), 1);
}

// Failures while preparing the descriptors come before the launch and expect 0 launches; those of
// the watcher itself expect 1. Either way the error is `launch`, no descriptor stays open and
// Settings runs on.
TEST_F(SettingsLifetimeTest, AWatcherThatCannotBeSetUpOrDoesNotReportFailsTheLaunch) {
    struct Case {
        std::string name;
        std::function<void(ForwardingProcesses&)> fault;
        int launches;
    };
    const Case cases[] = {
        {"no broken-pipe flag", [](auto& p) { p.noSigPipeFails = true; }, 0},
        {"no close-on-exec flag", [](auto& p) { p.closeOnExecFails = true; }, 0},
        {"the watcher refuses", [](auto& p) { p.launchInstead = QUORVANE_BINARY; }, 1},
        {"no ready byte in time", [](auto& p) { p.readyTimesOut = true; }, 1},
        {"another byte than the ready byte",
         [](auto& p) {
             // The shell sends a wrong byte and then lives on in `cat` until its input is closed.
             // The case thus tests the value of the byte, and the process ends only if the owner
             // lets go of it.
             p.launchInstead = "/bin/sh";
             p.argumentsInstead = std::vector<std::string>{"-c", "printf 2; cat >/dev/null"};
         },
         1},
    };
    for (const Case& c : cases) {
        // A new layer for each case starts the counts at zero and carries no fault over.
        ForwardingProcesses faulty(desktop.desktop->processes());
        c.fault(faulty);
        try {
            SettingsLifetime lifetime(instance, {faulty, desktop.desktop->systemInfo()});
            ADD_FAILURE() << c.name << ": owned";
        } catch (const BackendError& error) {
            EXPECT_EQ(error.which(), BackendError::Case::launch) << c.name;
        }
        EXPECT_EQ(faulty.launches(), c.launches) << c.name;
        EXPECT_EQ(faulty.openDescriptors(), 0) << c.name;
        if (c.launches) {
            // Released before failing: the watcher stands down, or had refused already.
            EXPECT_TRUE(watcherEnds(faulty.lastLaunched())) << c.name;
        }
        EXPECT_TRUE(desktop.runs(instance.processIdentifier)) << c.name;
    }
}

// If the launch itself fails, the platform's error must come through with its number, not turned
// into a BackendError. Any other type would escape the catch and fail the test.
TEST_F(SettingsLifetimeTest, AWatcherThatCannotBeStartedPassesThePlatformsErrorOn) {
    processes.launchError = EAGAIN;
    try {
        SettingsLifetime lifetime(instance, services());
        ADD_FAILURE() << "owned";
    } catch (const platform::ProcessError& error) {
        EXPECT_EQ(error.number(), EAGAIN);
    }
    // The descriptors opened for the watcher must be closed on this path too.
    EXPECT_EQ(processes.openDescriptors(), 0);
}

}  // namespace
}  // namespace quorvane
