/*
 * Runs the watcher against a simulated desktop and scripted process services, and checks its two
 * kinds of outcome: the refusal of an invocation, and the decision reached once the owner's input
 * comes. Each Bench holds a desktop, a wrapper around its workspace and one watcher. A test
 * adjusts the bench, calls start with the argument texts, may change the desktop, then calls
 * finish with the scripted input. A refused watcher has its outcome when start returns; an
 * accepted one has none until finish. Changes the simulation can make go through world(), the
 * others through the fields of the ForwardingWorkspace.
 */
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "base/TaskEnvironment.h"
#include "sim/Desktop.h"
#include "support/ForwardingWorkspace.h"
#include "support/ScriptedProcesses.h"
#include "visibility/SettingsWatcher.h"

namespace quorvane {
namespace {

using test::ForwardingWorkspace;
using test::ScriptedProcesses;
using Input = ScriptedProcesses::Input;
using Decision = SettingsWatcher::Decision;

// The owner (400) runs the same program as this process; 500 is a hidden Settings instance,
// 501 a look-alike installed elsewhere, 502 another hidden application.
constexpr std::string_view watcherDesktopJson = R"({
  "screens": [ { "name": "Main", "frame": [0, 0, 1440, 900] } ],
  "applications": [
    { "pid": 310, "name": "Finder", "bundleIdentifier": "com.apple.finder", "frontmost": true },
    { "pid": 400, "name": "Owner", "bundlePath": "/opt/Q.app", "executableName": "Quorvane" },
    { "pid": 500, "name": "System Settings", "bundleIdentifier": "com.apple.systempreferences",
      "bundlePath": "/System/Applications/System Settings.app",
      "executableName": "System Settings", "hidden": true },
    { "pid": 501, "name": "System Settings", "bundleIdentifier": "com.apple.systempreferences",
      "bundlePath": "/Applications/System Settings.app", "executableName": "System Settings",
      "hidden": true },
    { "pid": 502, "name": "Other", "bundleIdentifier": "com.example.other", "hidden": true }
  ]
})";

// A simulated desktop, the watcher's scripted process services and the watcher itself.
struct Bench {
    Bench() {
        sim::Desktop::Options options;
        // Differs from every pid of the scenario, so that a case can name the watcher itself as
        // the Settings process. The path below is the executable inside the bundle of pid 400,
        // which is what lets 400 pass as the owner while 310 does not.
        options.processIdentifier = 4242;
        options.executablePath = "/opt/Q.app/Contents/MacOS/Quorvane";
        desktop = std::make_unique<sim::Desktop>(env.loop(),
                                                 sim::Scenario::parse(watcherDesktopJson), options);
        workspace = std::make_unique<ForwardingWorkspace>(desktop->workspace());
        env.runUntilIdle();
        // Read from the desktop's own workspace, not from the wrapper. The scenario must keep pid
        // 500 running with a launch date, since both are dereferenced unchecked.
        launchTime = *desktop->workspace().runningApplication(500)->launchDate;
    }
    ~Bench() {
        // A read still waiting for the owner ends, so that nothing waits past the test.
        processes.supply(Input::failure);
        // The watcher goes while the loop, queue, workspace and processes it was given still
        // exist; the run after it drains what it left queued.
        watcher.reset();
        env.runUntilIdle();
    }

    // The owner's arguments, with the values given in place of its own.
    std::vector<std::string> arguments(std::string owner = "400", std::string settings = "500",
                                       std::optional<std::string> time = std::nullopt) const {
        // Only an absent time falls back to the real launch time. An empty text counts as given
        // and is passed on, which the "time empty" case relies on.
        return {"/opt/Q.app/Contents/MacOS/Quorvane", "--watch-owned-settings", std::move(owner),
                std::move(settings), time.value_or(WatcherArguments::formatLaunchTime(launchTime))};
    }

    // The views point into the caller's strings and live in a local vector, so they hold only
    // during this call. Callers pass temporaries, which last until start has returned.
    void start(const std::vector<std::string>& texts) {
        std::vector<std::string_view> views(texts.begin(), texts.end());
        watcher = std::make_unique<SettingsWatcher>(
            SettingsWatcher::Services{env.loop(), env.backgroundQueue(), *workspace, processes});
        watcher->start(views);
        env.runUntilIdle();
    }

    // Supplies the owner's input and lets the watcher decide.
    SettingsWatcher::Outcome finish(Input input) {
        // Input comes before the wait, because an accepted watcher decides nothing without it. If
        // no outcome comes, the fallback is a refusal; the callers all expect a Decision, so it
        // cannot pass for a right answer.
        processes.supply(input);
        EXPECT_TRUE(env.runUntil([this] { return watcher->outcome().has_value(); }));
        return watcher->outcome().value_or(WatcherRefusal::arguments);
    }

    sim::World& world() { return desktop->world(); }
    // Asks the desktop directly, so that what a test makes the wrapper say does not change the
    // answer.
    bool settingsRuns() { return desktop->workspace().runningApplication(500).has_value(); }

    // Declared first and so destroyed last: the desktop uses its loop, the process services its
    // clock, and the watcher its loop and queue. The wrapper likewise follows the desktop it
    // refers to.
    TaskEnvironment env;
    std::unique_ptr<sim::Desktop> desktop;
    std::unique_ptr<ForwardingWorkspace> workspace;
    ScriptedProcesses processes{env.clock()};
    std::unique_ptr<SettingsWatcher> watcher;
    double launchTime = 0;
};

TEST(SettingsWatcherTest, AnInvocationThatIsNotExactlyTheOwnersIsRefusedAndDoesNothing) {
    using Arguments = std::function<std::vector<std::string>(const Bench&)>;
    auto given = [](std::vector<std::string> texts) {
        return [texts](const Bench&) { return texts; };
    };
    // This and the next two makers change one value and keep the owner's real ones for the rest,
    // so that a refusal can come only from the changed value or the case's set-up.
    auto owner = [](std::string pid) { return [pid](const Bench& b) { return b.arguments(pid); }; };
    auto settings = [](std::string pid) {
        return [pid](const Bench& b) { return b.arguments("400", pid); };
    };
    auto time = [](std::string text) {
        return [text](const Bench& b) { return b.arguments("400", "500", text); };
    };
    auto standard = [](const Bench& b) { return b.arguments(); };
    auto none = [](Bench&) {};
    struct Case {
        std::string name;
        Arguments arguments;
        std::function<void(Bench&)> setUp;
        WatcherRefusal expected;
    };
    // Several texts would name the right process if read loosely. 4294967696 is 4294967296 + 400,
    // so cutting it to 32 bits gives 400, the true owner; 0x1f4 is 500, the true Settings
    // instance. 1e400 is well formed but exceeds the largest double, about 1.8e308. The case with
    // owner 310 also moves the parent to 310, to get past the parent check and reach the
    // executable one.
    const Case cases[] = {
        {"too few", given({"q", "--watch-owned-settings", "400", "500"}), none,
         WatcherRefusal::arguments},
        {"too many", given({"q", "--watch-owned-settings", "400", "500", "1", "2"}), none,
         WatcherRefusal::arguments},
        {"flag not second", given({"q", "400", "--watch-owned-settings", "500", "1"}), none,
         WatcherRefusal::arguments},
        {"owner not a number", owner("owner"), none, WatcherRefusal::arguments},
        {"owner empty", owner(""), none, WatcherRefusal::arguments},
        {"owner a sign only", owner("+"), none, WatcherRefusal::arguments},
        {"owner two signs", owner("+-400"), none, WatcherRefusal::arguments},
        {"owner 1", owner("1"), none, WatcherRefusal::arguments},
        {"owner negative", owner("-400"), none, WatcherRefusal::arguments},
        {"owner with a space", owner(" 400"), none, WatcherRefusal::arguments},
        {"owner past 32 bits", owner("4294967696"), none, WatcherRefusal::arguments},
        {"owner not the parent", owner("401"), none, WatcherRefusal::parent},
        {"settings in hex", settings("0x1f4"), none, WatcherRefusal::arguments},
        {"settings 1", settings("1"), none, WatcherRefusal::arguments},
        {"settings is the owner", settings("400"), none, WatcherRefusal::arguments},
        {"settings is the watcher", settings("4242"), none, WatcherRefusal::arguments},
        {"time not a number", time("soon"), none, WatcherRefusal::arguments},
        {"time empty", time(""), none, WatcherRefusal::arguments},
        {"time infinite", time("inf"), none, WatcherRefusal::arguments},
        {"time not a number at all", time("nan"), none, WatcherRefusal::arguments},
        {"time beyond a double", time("1e400"), none, WatcherRefusal::arguments},
        {"owner runs another program", owner("310"), [](Bench& b) { b.processes.parent = 310; },
         WatcherRefusal::executable},
        {"standard input not a pipe", standard,
         [](Bench& b) { b.processes.standardInputIsPipe = false; }, WatcherRefusal::standardInput},
        {"another launch time",
         [](const Bench& b) {
             // A millisecond's difference is enough to make it another instance, though pid,
             // bundle and state all match.
             return b.arguments("400", "500",
                                WatcherArguments::formatLaunchTime(b.launchTime + 1e-3));
         },
         none, WatcherRefusal::instance},
        {"Settings installed elsewhere", settings("501"), none, WatcherRefusal::instance},
        {"another application", settings("502"), none, WatcherRefusal::instance},
        {"no such process", settings("999"), none, WatcherRefusal::instance},
        {"Settings shown", standard, [](Bench& b) { b.world().unhideApplication(500); },
         WatcherRefusal::instance},
        {"Settings active", standard,
         [](Bench& b) {
             b.workspace->adjust = [](platform::RunningApplication& a) { a.isActive = true; };
         },
         WatcherRefusal::instance},
        {"Settings runs another executable", standard,
         [](Bench& b) { b.workspace->processPaths[500] = "/usr/bin/settings-lookalike"; },
         WatcherRefusal::instance},
        {"output cannot be set up", standard, [](Bench& b) { b.processes.noSigPipeWorks = false; },
         WatcherRefusal::output},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        // Set-up comes before start, because the checks run and the refusal is settled within that
        // call.
        c.setUp(bench);
        bench.start(c.arguments(bench));
        ASSERT_TRUE(bench.watcher->outcome());
        // Guards the std::get below, which would throw if the watcher had reached a decision
        // instead.
        ASSERT_TRUE(std::holds_alternative<WatcherRefusal>(*bench.watcher->outcome()));
        EXPECT_EQ(std::get<WatcherRefusal>(*bench.watcher->outcome()), c.expected);
        // A refusal leaves no trace: no ready byte, no read of the owner's input, and Settings
        // still running.
        EXPECT_TRUE(bench.processes.written(platform::Processes::standardOutput).empty());
        EXPECT_EQ(bench.processes.readsOfStandardInput(), 0);
        EXPECT_TRUE(bench.settingsRuns());
    }
}

TEST(SettingsWatcherTest, TheOwnersOwnInvocationWatchesWithASignedOwnerToo) {
    for (const std::string owner : {"400", "+400"}) {
        Bench bench;
        bench.start(bench.arguments(owner));
        // No outcome yet means the invocation was accepted and the watcher is waiting; the single
        // byte 1 tells the owner so. "+400" is read as 400, whereas "+" and "+-400" are refused
        // above.
        EXPECT_FALSE(bench.watcher->outcome()) << owner;
        EXPECT_EQ(bench.processes.written(platform::Processes::standardOutput),
                  std::vector<std::uint8_t>{1});
        EXPECT_EQ(bench.finish(Input::byte), SettingsWatcher::Outcome(Decision::released));
    }
}

TEST(SettingsWatcherTest, OnlyAnUntouchedHiddenInstanceIsEndedWhenTheOwnerGoes) {
    struct Case {
        std::string name;
        std::function<void(Bench&)> meanwhile;
        Input input;
        Decision expected;
        bool runsAfterwards;
    };
    auto nothing = [](Bench&) {};
    // takenOver rests on what happened while watching, leftAlone on the state found at the end.
    // After "activated and hidden again" the instance looks just like an untouched one, so only
    // the notifications in between give it away. The frontmost, active and unannounced cases send
    // no notification and show only in the final state. Activating 502 must not count, since it
    // concerns another application.
    const Case cases[] = {
        {"released", nothing, Input::byte, Decision::released, true},
        {"owner gone", nothing, Input::endOfFile, Decision::terminated, false},
        {"activated and hidden again",
         [](Bench& b) {
             b.world().activateApplication(500);
             b.world().hideApplication(500);
         },
         Input::endOfFile, Decision::takenOver, true},
        {"shown and hidden again",
         [](Bench& b) {
             b.world().unhideApplication(500);
             b.world().hideApplication(500);
         },
         Input::endOfFile, Decision::takenOver, true},
        // The owner went just after: the watcher asks for what is still on its way.
        {"activated and hidden again, announced late",
         [](Bench& b) {
             // Set before the activation, because the wrapper looks at the flag as each
             // notification arrives. Nothing in the test delivers the held ones, so takenOver is
             // reached only if the watcher asks for them before deciding.
             b.workspace->holdsNotifications = true;
             b.world().activateApplication(500);
             b.world().hideApplication(500);
         },
         Input::endOfFile, Decision::takenOver, true},
        {"frontmost", [](Bench& b) { b.workspace->frontmost = 500; }, Input::endOfFile,
         Decision::leftAlone, true},
        {"active",
         [](Bench& b) {
             b.workspace->adjust = [](platform::RunningApplication& a) { a.isActive = true; };
         },
         Input::endOfFile, Decision::leftAlone, true},
        {"shown unannounced",
         [](Bench& b) {
             b.workspace->adjust = [](platform::RunningApplication& a) { a.isHidden = false; };
         },
         Input::endOfFile, Decision::leftAlone, true},
        {"ended meanwhile", [](Bench& b) { b.world().terminateApplication(500); }, Input::endOfFile,
         Decision::leftAlone, false},
        {"pipe failed", nothing, Input::failure, Decision::leftAlone, true},
        {"another application activated", [](Bench& b) { b.world().activateApplication(502); },
         Input::endOfFile, Decision::terminated, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        bench.start(bench.arguments());
        ASSERT_FALSE(bench.watcher->outcome());
        c.meanwhile(bench);
        // Lets notifications that are not held reach the watcher before the owner's input does.
        bench.env.runUntilIdle();
        EXPECT_EQ(bench.finish(c.input), SettingsWatcher::Outcome(c.expected));
        EXPECT_EQ(bench.settingsRuns(), c.runsAfterwards);
    }
}

TEST(SettingsWatcherTest, RunsOnlyWhenAskedTo) {
    Bench bench;
    const std::vector<std::string_view> plain{"/opt/Q.app/Contents/MacOS/Quorvane", "--version"};
    EXPECT_FALSE(SettingsWatcher::runIfRequested(
        plain, {bench.env.loop(), bench.env.backgroundQueue(), *bench.workspace, bench.processes}));
    // The flag in second place is enough to count as a request, so the missing values give a
    // refusal. Without the flag, as above, there is no outcome at all.
    const std::vector<std::string_view> refused{"q", "--watch-owned-settings"};
    const auto outcome = SettingsWatcher::runIfRequested(
        refused,
        {bench.env.loop(), bench.env.backgroundQueue(), *bench.workspace, bench.processes});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, SettingsWatcher::Outcome(WatcherRefusal::arguments));
}

TEST(SettingsWatcherTest, LaunchTimesTravelAsTextWithoutLosingAnything) {
    // The values need many digits or an exponent: 0.1 + 0.2, for one, is 0.30000000000000004 and
    // would come back as another double if cut to 15 digits.
    for (const double time : {1749945600.37, 1749945600.0, 1e9 + 1.0 / 3, 0.1 + 0.2, 2.5e-7}) {
        const std::string text = WatcherArguments::formatLaunchTime(time);
        const auto back = WatcherArguments::parseLaunchTime(text);
        ASSERT_TRUE(back) << text;
        // Compared bit by bit, because the launch time tells one instance from another and a
        // rounded one would be refused.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(time)) << text;
        EXPECT_EQ(WatcherArguments::parseLaunchTime("+" + text), back) << text;
    }
    // The text is the short decimal that reads back as the same double, not that double's longer
    // exact expansion.
    EXPECT_EQ(WatcherArguments::formatLaunchTime(1749945600.37), "1749945600.37");
}

}  // namespace
}  // namespace quorvane
