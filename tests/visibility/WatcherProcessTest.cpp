// The watcher as a real process: started by a real owner that is then killed, and started by
// hand with forged arguments.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <sstream>

#include "sim/apps/ProcessTable.h"
#include "support/SettingsDesktop.h"
#include "support/SettingsOwner.h"
#include "support/Spawned.h"
#include "visibility/WatcherArguments.h"

namespace quorvane {
namespace {

using test::Spawned;

// The owner process's Settings instance and watcher, from its "ready" line.
struct Owned {
    // A line that does not parse yields no Owned, so these zeros do not reach Cleanup, where kill
    // with pid 0 would signal the whole process group.
    pid_t settings = 0;
    pid_t watcher = 0;
};

// Expects a line such as "ready 812 815", Settings first and watcher second. Without a line it
// returns nothing and adds no failure itself; the caller's ASSERT reports it.
std::optional<Owned> ready(Spawned& owner) {
    const auto line = owner.readLine();
    if (!line) {
        return std::nullopt;
    }
    std::istringstream words(*line);
    std::string word;
    Owned owned;
    if (!(words >> word >> owned.settings >> owned.watcher) || word != "ready") {
        ADD_FAILURE() << "owner said: " << *line;
        return std::nullopt;
    }
    return owned;
}

// An ended process keeps its entry until its parent reaps it, so a missing entry alone would not
// be enough to go by.
bool gone(pid_t pid) {
    const auto process = sim::ProcessTable::process(pid);
    return !process || process->hasEnded();
}

// Ends what is left of a test's processes, whatever happened.
struct Cleanup {
    std::vector<pid_t> adopted;
    ~Cleanup() {
        for (const pid_t pid : adopted) {
            // Only a child still running is signalled and reaped; one the test has already reaped
            // is skipped. The application record is removed in either case.
            if (test::isRunningChild(pid)) {
                ::kill(pid, SIGKILL);
                test::reap(pid);
            }
            sim::ApplicationRecords().remove(pid);
        }
    }
};

TEST(WatcherProcessTest, AKilledOwnersHiddenInstanceEndsUnlessReleasedOrTakenOver) {
    // Must come before an owner dies: its orphaned Settings instance and watcher then become
    // children of this process, which can reap them and read their statuses.
    test::adoptOrphans();
    // How the owner ends: killed once each command was answered, or crashing by itself right
    // after commands sent all at once, sooner than the watcher looks at the state files again.
    enum class End { killedAfterAnswers, crashesRightAfter };
    struct Case {
        std::string name;
        std::vector<std::string> commands;
        End end;
        bool settingsEnds;
    };
    // Only the untouched instance may end. In the last case it is hidden again when the owner
    // crashes, so its state alone looks untouched and the watcher has to find out about the
    // activation.
    const Case cases[] = {
        {"untouched", {}, End::killedAfterAnswers, true},
        {"released", {"release"}, End::killedAfterAnswers, false},
        {"activated by the user", {"activate"}, End::killedAfterAnswers, false},
        {"shown by the user", {"unhide"}, End::killedAfterAnswers, false},
        {"activated and hidden again by the user, just before the crash",
         {"activate", "hide"},
         End::crashesRightAfter,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the owner, so its destructor runs after the owner's, also when an ASSERT
        // leaves the test early.
        Cleanup cleanup;
        Spawned owner({test::selfExecutable(), test::settingsOwnerArgument});
        const auto owned = ready(owner);
        ASSERT_TRUE(owned);
        cleanup.adopted = {owned->settings, owned->watcher};
        const bool released = c.commands == std::vector<std::string>{"release"};
        if (c.end == End::crashesRightAfter) {
            // Sent in one write, here "activate\nhide\ncrash\n", with no wait for answers, so that
            // the crash follows the commands as closely as possible.
            std::string burst;
            for (const std::string& command : c.commands) {
                burst += command + "\n";
            }
            owner.write(burst + "crash\n");
        } else {
            for (const std::string& command : c.commands) {
                owner.write(command + "\n");
                // Waiting for the answer makes sure the command was carried out before the owner
                // is killed.
                ASSERT_EQ(owner.readLine(), "ok") << command;
            }
            if (released) {
                // The watcher stands down at once; its owner reaps it.
                const auto deadline = std::chrono::steady_clock::now() + test::processPatience;
                // Waits while the owner still lives, since only the owner can reap this watcher;
                // that is also why it is not reaped below.
                while (!gone(owned->watcher) && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                ASSERT_TRUE(gone(owned->watcher));
            }
            owner.kill(SIGKILL);
        }
        // Holds for both endings: the crash command, too, ends the owner by SIGKILL, giving 128 +
        // 9 = 137.
        EXPECT_EQ(owner.wait(), 128 + SIGKILL);
        if (!released) {
            // The watcher, now this process's child, decides and ends.
            EXPECT_EQ(test::reap(owned->watcher), 0);
        }
        if (c.settingsEnds) {
            // The status 128 + 15 = 143 shows that the instance ended by SIGTERM and not by a
            // forced kill.
            EXPECT_EQ(test::reap(owned->settings), 128 + SIGTERM) << "asked to quit";
        } else {
            EXPECT_TRUE(test::isRunningChild(owned->settings));
        }
    }
}

// Gives each test a desktop with one hidden Settings instance and builds the watcher's arguments
// from its real values. This process plays the owner, so self() is the true parent of the watchers
// spawned here.
class ForgedWatcherTest : public ::testing::Test {
  protected:
    ForgedWatcherTest() : instance(desktop.openHiddenInstance()) {}

    std::vector<std::string> arguments(std::string program, std::string owner, std::string settings,
                                       std::string time) {
        return {std::move(program), "--watch-owned-settings", std::move(owner), std::move(settings),
                std::move(time)};
    }
    std::string self() { return std::to_string(::getpid()); }
    std::string settings() { return std::to_string(instance.processIdentifier); }
    std::string time(double offset = 0) {
        return WatcherArguments::formatLaunchTime(*instance.launchDate + offset);
    }

    // Must stay before instance, which the constructor initializes by calling this desktop.
    test::SettingsDesktop desktop{std::string(test::settingsScenario)};
    platform::RunningApplication instance;
};

TEST_F(ForgedWatcherTest, AForgedInvocationDoesNothingAndExitsWithItsStatus) {
    ASSERT_TRUE(instance.isHidden);
    // A real process that is not the Settings application; its sleep keeps the pid in use while
    // the cases run.
    Spawned stranger({"/bin/sleep", "60"});
    // A copy of this test program, whose main turns into a watcher when given the flag. It
    // therefore passes the check that owner and watcher run the same executable, while
    // QUORVANE_BINARY below fails it.
    const std::string me = test::selfExecutable();
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        Spawned::Input input;
        WatcherRefusal expected;
    };
    const Case cases[] = {
        {"wrong parent", arguments(me, std::to_string(::getppid()), settings(), time()),
         Spawned::Input::pipe, WatcherRefusal::parent},
        {"another executable", arguments(QUORVANE_BINARY, self(), settings(), time()),
         Spawned::Input::pipe, WatcherRefusal::executable},
        {"standard input not a pipe", arguments(me, self(), settings(), time()),
         Spawned::Input::nullDevice, WatcherRefusal::standardInput},
        {"owner does not parse", arguments(me, self() + "x", settings(), time()),
         Spawned::Input::pipe, WatcherRefusal::arguments},
        {"settings does not parse", arguments(me, self(), "0x" + settings(), time()),
         Spawned::Input::pipe, WatcherRefusal::arguments},
        {"time does not parse", arguments(me, self(), settings(), "yesterday"),
         Spawned::Input::pipe, WatcherRefusal::arguments},
        {"time not finite", arguments(me, self(), settings(), "inf"), Spawned::Input::pipe,
         WatcherRefusal::arguments},
        {"a value missing",
         {me, "--watch-owned-settings", self(), settings()},
         Spawned::Input::pipe,
         WatcherRefusal::arguments},
        {"reused identifier, another launch time", arguments(me, self(), settings(), time(0.01)),
         Spawned::Input::pipe, WatcherRefusal::instance},
        {"not Settings", arguments(me, self(), std::to_string(stranger.pid()), time()),
         Spawned::Input::pipe, WatcherRefusal::instance},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spawned watcher(c.arguments, c.input);
        // A refused watcher closes its output without writing, so the read ends empty.
        EXPECT_EQ(watcher.readByte(), std::nullopt) << "no ready byte";
        EXPECT_EQ(watcher.wait(), exitStatus(c.expected));
        // Checked twice: in the desktop's view of its applications and in the real process table.
        EXPECT_TRUE(desktop.runs(instance.processIdentifier));
        EXPECT_FALSE(gone(instance.processIdentifier));
    }
}

TEST_F(ForgedWatcherTest, TheOwnersInvocationWatchesAndEndsTheInstanceOnlyAtEndOfFile) {
    // This process as the owner: the watcher is a copy of it, started with a pipe.
    for (const bool release : {true, false}) {
        SCOPED_TRACE(release ? "released" : "owner gone");
        Spawned watcher(arguments(test::selfExecutable(), self(), settings(), time()));
        EXPECT_EQ(watcher.readByte(), 1) << "ready";
        if (release) {
            // Written before the input is closed, so that the watcher reads the byte before it
            // meets the end of file. Without the byte, the end of file means the owner is gone.
            watcher.write(std::string(1, '\1'));
        }
        watcher.closeInput();
        EXPECT_EQ(watcher.wait(), 0);
        if (release) {
            EXPECT_TRUE(desktop.runs(instance.processIdentifier));
            continue;
        }
        // The instance is a real process, so the desktop may learn of its end only after the
        // watcher has exited; hence the wait.
        EXPECT_TRUE(test::waitForRealProcesses(
            desktop.env, [&] { return !desktop.runs(instance.processIdentifier); }));
    }
}

}  // namespace
}  // namespace quorvane
