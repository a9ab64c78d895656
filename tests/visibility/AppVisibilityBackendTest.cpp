/*
 * Tests the backend that launches a hidden Settings instance of its own and sets switches in it by
 * their labels. start builds a simulated desktop from JSON and a backend on top of it; a test then
 * prepares the backend, sets switches, and closes or destroys it, sometimes midway. Results are
 * read as BackendError cases, and the world is asked what really happened to the switches and
 * instances. The desktop's clock is virtual, but the end of a process takes real time, so it is
 * awaited with waitForRealProcesses.
 */
#include <gtest/gtest.h>

#include <functional>

#include "base/TaskHandle.h"
#include "sim/apps/ProcessTable.h"
#include "support/ForwardingWorkspace.h"
#include "support/HeldLauncher.h"
#include "support/Outcome.h"
#include "support/PlatformParts.h"
#include "support/SettingsDesktop.h"
#include "visibility/AppVisibilityBackend.h"
#include "visibility/BackendError.h"

namespace quorvane {
namespace {

using ErrorCase = BackendError::Case;
using test::Outcome;

// `settingsExtra` goes into the settings; `"untitled": true` there adds a switch without a title.
std::string scenario(std::string_view settingsExtra = "") {
    // Each switch stands for one outcome. "Late" answers within the backend's wait for
    // confirmation and "Too Late" after it; "Twice" is there two times, so its label names no
    // single switch. UNTITLED and EXTRA are placeholders that are not JSON, so both must be
    // replaced below even when nothing is added.
    std::string json = R"({
  "screens": [ { "name": "Main", "frame": [0, 0, 1440, 900] } ],
  "applications": [
    { "pid": 310, "name": "Finder", "bundleIdentifier": "com.apple.finder", "frontmost": true }
  ],
  "settings": {
    "switches": [
      { "label": "Dropbox", "allowed": false },
      { "label": "Slack", "allowed": true },
      { "label": "Late", "allowed": false, "response": "late", "delay": 1 },
      { "label": "Too Late", "allowed": false, "response": "late", "delay": 4 },
      { "label": "Stuck", "allowed": false, "response": "never" },
      { "label": "Locked", "allowed": false, "enabled": false },
      { "label": "Twice", "allowed": false },
      { "label": "Twice", "allowed": true, "role": "AXCheckBox" } UNTITLED
    ] EXTRA
  }
})";
    constexpr std::string_view untitled = R"(, "untitled": true)";
    // This text is a signal to the function and is compared letter for letter. When it matches, a
    // switch marked as untitled joins the list and EXTRA becomes empty; spelled or spaced
    // differently, it would go into the settings as it is.
    const bool withUntitled = settingsExtra == untitled;
    // The 9 here and the 6 below are the lengths of the placeholders with their leading space, and
    // must change with them.
    json.replace(json.find(" UNTITLED"), 9,
                 withUntitled ? R"(, { "label": "Icon", "titled": false })" : "");
    json.replace(json.find(" EXTRA"), 6, withUntitled ? std::string_view() : settingsExtra);
    return json;
}

class AppVisibilityBackendTest : public ::testing::Test {
  protected:
    // What the backend is given in place of the desktop's own.
    enum class Stand { none, heldLaunches, forwardingWorkspace };

    void start(const std::string& json = scenario(), Stand stand = Stand::none) {
        // Taken down from user to used: the backend works on the platform, which may have been
        // given bare pointers to `held` or `workspace`, and these wrap parts of the desktop. Tests
        // that loop over cases call start again, so the order matters there as well as on the
        // first call.
        backend.reset();
        platform.reset();
        held.reset();
        workspace.reset();
        desktop = std::make_unique<test::SettingsDesktop>(json);
        test::PlatformParts parts;
        if (stand == Stand::heldLaunches) {
            held = std::make_unique<test::HeldLauncher>(env().loop(), desktop->desktop->launcher());
            parts.launcher = held.get();
        } else if (stand == Stand::forwardingWorkspace) {
            workspace = std::make_unique<test::ForwardingWorkspace>(desktop->desktop->workspace());
            parts.workspace = workspace.get();
        }
        platform =
            std::make_unique<platform::Platform>(test::withParts(desktop->platform(), parts));
        backend = AppVisibilityBackend::create(env().loop(), *platform);
    }
    void TearDown() override {
        if (backend) {
            // Closing and then running the loop lets cancelled work finish while the desktop still
            // exists. The backend is empty here when a test has destroyed it itself.
            backend->close();
            env().runUntilIdle();
        }
        backend.reset();
    }

    TaskEnvironment& env() { return desktop->env; }
    sim::World& world() { return desktop->world(); }

    // Runs a backend operation to its end (real processes get real time).
    Outcome run(Task<void> task) {
        Outcome outcome;
        TaskHandle handle = env().start(test::recording(std::move(task), outcome));
        EXPECT_TRUE(env().runUntil([&outcome] { return outcome.done; }));
        return outcome;
    }
    Outcome prepare() { return run(backend->prepare()); }
    Outcome set(std::string label, bool allowed = true) {
        return run(backend->setAllowed(allowed, std::move(label)));
    }
    // Empty whenever the outcome holds no BackendError, so where success matters the tests ask
    // succeeded() or look at the switch as well.
    static std::optional<ErrorCase> failure(const Outcome& outcome) {
        const auto error = outcome.error<BackendError>();
        return error ? std::optional(error->which()) : std::nullopt;
    }

    // Members are destroyed in reverse order, so the backend goes first and the desktop last, as
    // in start.
    std::unique_ptr<test::SettingsDesktop> desktop;
    std::unique_ptr<test::HeldLauncher> held;
    std::unique_ptr<test::ForwardingWorkspace> workspace;
    std::unique_ptr<platform::Platform> platform;
    std::shared_ptr<AppVisibilityBackend> backend;
};

TEST_F(AppVisibilityBackendTest, PreparingOwnsANewHiddenInstanceAndListsItsSwitches) {
    start(scenario(R"(, "userInstance": { "frontmost": false })"));
    const std::int32_t user = world().settingsInstances().front();
    ASSERT_TRUE(prepare().succeeded());
    const auto owned = backend->ownedProcessIdentifier();
    ASSERT_TRUE(owned);
    EXPECT_NE(*owned, user);
    EXPECT_TRUE(platform->workspace.runningApplication(*owned)->isHidden);
    // "Locked" is listed although it is disabled, while "Twice" is kept out of this set and
    // reported as ambiguous.
    EXPECT_EQ(backend->availableLabels(),
              (std::set<std::string>{"Dropbox", "Slack", "Late", "Too Late", "Stuck", "Locked"}));
    EXPECT_EQ(backend->ambiguousLabels(), std::set<std::string>{"Twice"});
    EXPECT_FALSE(backend->isAllowed("Dropbox"));
    EXPECT_TRUE(backend->isAllowed("Slack"));
    // Preparing again keeps the instance.
    ASSERT_TRUE(prepare().succeeded());
    EXPECT_EQ(backend->ownedProcessIdentifier(), owned);
    EXPECT_EQ(world().settingsInstances().size(), 2u);

    // Closing gives up the identifier and the labels at once, but the process ends a little later,
    // hence the wait. The user's own instance has to survive it.
    backend->close();
    EXPECT_FALSE(backend->ownedProcessIdentifier());
    EXPECT_TRUE(backend->availableLabels().empty());
    ASSERT_TRUE(test::waitForRealProcesses(env(), [&] { return !desktop->runs(*owned); }));
    EXPECT_TRUE(desktop->runs(user));
}

TEST_F(AppVisibilityBackendTest, EachSwitchIsSetAndConfirmedOrFailsWithoutAGuess) {
    struct Expect {
        std::string label;
        std::optional<ErrorCase> failure;
        int presses;
        std::optional<bool> allowedAfterwards;
    };
    // "Slack" is allowed already, so it succeeds with no press. "Too Late" and "Stuck" are pressed
    // once but not confirmed in time, and still read as not allowed when the error comes. The last
    // three rows fail before a press, and "Nowhere" has no switch whose state could be read.
    const Expect cases[] = {
        {"Dropbox", std::nullopt, 1, true},
        {"Slack", std::nullopt, 0, true},
        {"Late", std::nullopt, 1, true},
        {"Too Late", ErrorCase::unverified, 1, false},
        {"Stuck", ErrorCase::unverified, 1, false},
        {"Locked", ErrorCase::unreadable, 0, false},
        {"Twice", ErrorCase::ambiguous, 0, false},
        {"Nowhere", ErrorCase::missing, 0, std::nullopt},
    };
    start();
    ASSERT_TRUE(prepare().succeeded());
    // The cases share one preparation, so the later rows also show that an earlier failure neither
    // loses the instance nor blocks the next change.
    for (const Expect& c : cases) {
        const Outcome outcome = set(c.label);
        EXPECT_EQ(failure(outcome), c.failure) << c.label;
        EXPECT_EQ(world().switchPresses(c.label), c.presses) << c.label;
        EXPECT_EQ(world().switchAllowed(c.label), c.allowedAfterwards) << c.label;
    }
}

TEST_F(AppVisibilityBackendTest, AnInstanceTheUserBringsForwardIsGivenUpAndLeftRunning) {
    struct Way {
        std::string name;
        std::function<void(sim::World&, std::int32_t)> act;
    };
    const Way ways[] = {
        {"activated", [](sim::World& w, std::int32_t pid) { w.activateApplication(pid); }},
        {"shown", [](sim::World& w, std::int32_t pid) { w.unhideApplication(pid); }},
        {"shown and hidden again",
         [](sim::World& w, std::int32_t pid) {
             // This ends in the state it began in, so a look at the hidden flag afterwards would
             // tell nothing; the change itself has to be noticed.
             w.unhideApplication(pid);
             w.hideApplication(pid);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        start();
        ASSERT_TRUE(prepare().succeeded());
        // Both identifiers are read now because the backend stops giving the watcher's once the
        // instance is given up.
        const std::int32_t owned = *backend->ownedProcessIdentifier();
        const std::int32_t watcher = *backend->watcherProcessIdentifier();
        way.act(world(), owned);
        env().runUntilIdle();
        // Given up as soon as the workspace tells, before anything else is asked of it.
        EXPECT_TRUE(backend->isRelinquished());
        EXPECT_FALSE(backend->watcherProcessIdentifier());
        EXPECT_TRUE(test::waitForRealProcesses(env(), [watcher] {
            const auto process = sim::ProcessTable::process(watcher);
            return !process || process->hasEnded();
        }));
        EXPECT_EQ(failure(set("Dropbox")), ErrorCase::takenOver);
        EXPECT_EQ(world().switchPresses("Dropbox"), 0);
        EXPECT_TRUE(backend->isRelinquished());
        EXPECT_TRUE(backend->userControlledSettingsPIDs().contains(owned));
        EXPECT_TRUE(backend->availableLabels().empty());
        // Closing must not end the instance that is now in the user's hands; it also clears the
        // way for the next preparation.
        backend->close();
        env().runUntilIdle();
        EXPECT_TRUE(desktop->runs(owned));
        // The next preparation starts another instance.
        ASSERT_TRUE(prepare().succeeded());
        EXPECT_NE(backend->ownedProcessIdentifier(), owned);
    }
}

TEST_F(AppVisibilityBackendTest, AnInstanceThatDidNotComeFromThisLaunchIsLeftAlone) {
    struct Setup {
        std::string name;
        std::string extra;
        std::optional<ErrorCase> failure;
    };
    const Setup setups[] = {
        {"handed back the user's instance",
         R"(, "userInstance": { "frontmost": false }, "reusesInstance": true)", ErrorCase::launch},
        {"no instance started", R"(, "launchFails": true)", ErrorCase::launch},
    };
    for (const Setup& setup : setups) {
        SCOPED_TRACE(setup.name);
        start(scenario(setup.extra));
        // Comparing the lists shows that the user's instance was neither ended nor joined by
        // another. In the second setup there is no instance before or after.
        const auto before = world().settingsInstances();
        EXPECT_EQ(failure(prepare()), setup.failure);
        env().runUntilIdle();
        EXPECT_EQ(world().settingsInstances(), before);
        EXPECT_FALSE(backend->ownedProcessIdentifier());
    }
}

TEST_F(AppVisibilityBackendTest, APaneThatCannotBeReadFailsAfterItsWaitAndEndsTheInstance) {
    struct Setup {
        std::string name;
        std::string extra;
        ErrorCase failure;
    };
    const Setup setups[] = {
        {"unknown heading", R"(, "heading": "Menu Bar Items")", ErrorCase::structure},
        {"pane open twice", R"(, "paneCopies": 2)", ErrorCase::structure},
        {"pane too deep", R"(, "nesting": 30)", ErrorCase::structure},
        {"a switch without its title", R"(, "untitled": true)", ErrorCase::structure},
    };
    for (const Setup& setup : setups) {
        SCOPED_TRACE(setup.name);
        start(scenario(setup.extra));
        const TimePoint started = env().now();
        EXPECT_EQ(failure(prepare()), setup.failure);
        // A pane that does not fit may still be loading, so the failure comes after the whole wait
        // and not at the first look. The wait passes in the desktop's virtual time.
        EXPECT_GE(env().now() - started, AppVisibilityBackend::switchesWait);
        EXPECT_TRUE(
            test::waitForRealProcesses(env(), [&] { return world().settingsInstances().empty(); }));
    }
}

TEST_F(AppVisibilityBackendTest, SwitchesThatAppearLateAreWaitedFor) {
    start(scenario(R"(, "paneDelay": 6)"));
    EXPECT_TRUE(prepare().succeeded());
    EXPECT_TRUE(backend->availableLabels().contains("Dropbox"));
}

TEST_F(AppVisibilityBackendTest, AHeadingFromTheShippedTableIsKnown) {
    // Written out in full because the system's languages lie outside the settings that scenario()
    // can extend. The heading stands under "de", the language this desktop runs in.
    start(R"({
  "system": { "languages": ["de"] },
  "screens": [ { "name": "Main", "frame": [0, 0, 1440, 900] } ],
  "settings": { "switches": [ { "label": "Dropbox", "allowed": false } ],
                "headingTable": { "de": "In der Menüleiste zulassen" } }
})");
    EXPECT_TRUE(prepare().succeeded());
    EXPECT_EQ(backend->availableLabels(), std::set<std::string>{"Dropbox"});
}

TEST_F(AppVisibilityBackendTest, WithoutAccessibilityNothingIsLaunched) {
    start();
    // Withdrawn after the backend was created, so the permission has to be checked when preparing.
    world().setAccessibilityTrusted(false);
    EXPECT_EQ(failure(prepare()), ErrorCase::permission);
    EXPECT_TRUE(world().settingsInstances().empty());
}

TEST_F(AppVisibilityBackendTest, ChangesAreExclusiveAndCloseCancelsThem) {
    start();
    Outcome preparing;
    TaskHandle preparation = env().start(test::recording(backend->prepare(), preparing));
    // Runs what is ready without bringing the preparation to its end, so it is still pending when
    // the change is tried.
    env().runUntilIdle();
    ASSERT_FALSE(preparing.done);
    EXPECT_EQ(failure(set("Dropbox")), ErrorCase::busy) << "while preparing";
    ASSERT_TRUE(env().runUntil([&] { return preparing.done; }));
    ASSERT_TRUE(preparing.succeeded());

    Outcome late;
    // "Too Late" is chosen for its slow answer, which keeps this change running while a second one
    // is tried and the backend is closed.
    TaskHandle change = env().start(test::recording(backend->setAllowed(true, "Too Late"), late));
    env().runUntilIdle();
    ASSERT_FALSE(late.done);
    EXPECT_EQ(failure(set("Dropbox")), ErrorCase::busy) << "while another change runs";
    backend->close();
    ASSERT_TRUE(env().runUntil([&] { return late.done; }));
    EXPECT_EQ(failure(late), ErrorCase::cancelled);
}

TEST_F(AppVisibilityBackendTest, PreparationsWaitForTheRunningOne) {
    start();
    Outcome first;
    Outcome second;
    // Unlike a change, a second preparation is not refused as busy: it waits for the first and
    // succeeds with it, so one instance serves both.
    TaskHandle a = env().start(test::recording(backend->prepare(), first));
    TaskHandle b = env().start(test::recording(backend->prepare(), second));
    ASSERT_TRUE(env().runUntil([&] { return first.done && second.done; }));
    EXPECT_TRUE(first.succeeded());
    EXPECT_TRUE(second.succeeded());
    EXPECT_EQ(world().settingsInstances().size(), 1u);

    backend->close();
}

TEST_F(AppVisibilityBackendTest, ClosingDuringPreparationCancelsItsWaitersAndEndsTheInstance) {
    start(scenario(R"(, "paneDelay": 6)"));
    Outcome first;
    Outcome second;
    TaskHandle a = env().start(test::recording(backend->prepare(), first));
    TaskHandle b = env().start(test::recording(backend->prepare(), second));
    // Hidden and watched, while the pane is still empty.
    ASSERT_TRUE(env().runUntil([&] {
        const auto pid = backend->ownedProcessIdentifier();
        const auto instance = pid ? platform->workspace.runningApplication(*pid) : std::nullopt;
        return instance && instance->isHidden;
    }));
    // One second is well short of the pane's delay of 6, so the preparations are still waiting
    // when the backend is closed.
    env().fastForwardBy(seconds(1));
    ASSERT_FALSE(first.done);
    const std::int32_t owned = *backend->ownedProcessIdentifier();
    backend->close();
    ASSERT_TRUE(env().runUntil([&] { return first.done && second.done; }));
    EXPECT_EQ(failure(first), ErrorCase::cancelled);
    EXPECT_EQ(failure(second), ErrorCase::cancelled);
    EXPECT_TRUE(test::waitForRealProcesses(env(), [&] { return !desktop->runs(owned); }));
}

// However the preparation goes away (closed, the backend destroyed, or both), and wherever it
// was, the instance it launched does not stay behind unowned: ended where it arrives, while it
// hides itself, or while the pane is read.
TEST_F(AppVisibilityBackendTest, AnInstanceWhosePreparationWentAwayIsEnded) {
    enum class Stage { launching, arrived, watched };
    enum class Way { closed, closedThenDestroyed, destroyed };
    const std::pair<Stage, const char*> stages[] = {
        {Stage::launching, "while Settings launches"},
        {Stage::arrived, "before it has hidden itself"},
        {Stage::watched, "hidden and watched, while the pane loads"},
    };
    const std::pair<Way, const char*> ways[] = {
        {Way::closed, "closed"},
        {Way::closedThenDestroyed, "closed, then the backend destroyed"},
        {Way::destroyed, "the backend destroyed"},
    };
    for (const auto& [stage, stageName] : stages) {
        for (const auto& [way, wayName] : ways) {
            SCOPED_TRACE(std::string(stageName) + ", " + wayName);
            start(scenario(R"(, "paneDelay": 6)"), Stand::heldLaunches);
            Outcome preparing;
            TaskHandle task = env().start(test::recording(backend->prepare(), preparing));
            // The launcher holds back its answer, so each round starts from a known point. The
            // later stages release it and run until the backend names the instance it owns, or the
            // watcher it started for it.
            ASSERT_TRUE(env().runUntil([&] { return held->holds(); }));
            if (stage != Stage::launching) {
                held->release();
                ASSERT_TRUE(env().runUntil([&] {
                    return stage == Stage::arrived
                               ? backend->ownedProcessIdentifier().has_value()
                               : backend->watcherProcessIdentifier().has_value();
                }));
            }
            // The two conditions overlap: `closed` runs the first, `destroyed` the second, and
            // `closedThenDestroyed` both in this order. Three stages by three ways make nine
            // rounds.
            if (way != Way::destroyed) {
                backend->close();
            }
            if (way != Way::closed) {
                backend.reset();
            }
            // In the launching stage the answer arrives only now, after the preparation has gone
            // away, and the instance it brings must still be ended.
            held->release();
            ASSERT_TRUE(test::waitForRealProcesses(env(), [&] { return preparing.done; }));
            EXPECT_EQ(failure(preparing), ErrorCase::cancelled);
            ASSERT_EQ(held->answers().size(), 1u);
            ASSERT_TRUE(held->answers().front());
            // Taken from the launcher's own record, because the backend may be destroyed by now
            // and cannot be asked.
            const std::int32_t launched = held->answers().front()->processIdentifier;
            EXPECT_TRUE(
                test::waitForRealProcesses(env(), [&] { return !desktop->runs(launched); }));
        }
    }
}

// Settings can end between the check of the instance and the start of its watcher: the watcher
// is started for the instance that was checked, and the next check finds it gone.
TEST_F(AppVisibilityBackendTest, AnInstanceThatEndsRightAfterItsCheckIsNotPrepared) {
    start(scenario(), Stand::forwardingWorkspace);
    // The hook strikes when the frontmost application is asked for, and does nothing until the
    // backend owns an instance. From then on the workspace treats that instance as gone, so the
    // preparation has to fail and leave neither an instance nor a watcher behind.
    workspace->onFrontmostAsked = [this] {
        if (const auto owned = backend->ownedProcessIdentifier()) {
            workspace->gone.insert(*owned);
        }
    };
    EXPECT_EQ(failure(prepare()), ErrorCase::notPrepared);
    EXPECT_FALSE(backend->ownedProcessIdentifier());
    EXPECT_FALSE(backend->watcherProcessIdentifier());
}

TEST(BackendErrorTest, TextsComeFromTheTableOrTheBuiltInDefaultOfTheLanguage) {
    const BackendError launch(ErrorCase::launch);
    const StringTable english("en", {{"visibility.error.launch", "From the table"}});
    EXPECT_EQ(launch.localizedDescription(english), "From the table");
    // An empty table leaves the choice to the table's language: "zh-Hans" has a built-in text of
    // its own, while "de" has none and gets the English one.
    EXPECT_EQ(launch.localizedDescription(StringTable("en", {})),
              "Could not create an independent background Settings instance.");
    EXPECT_EQ(launch.localizedDescription(StringTable("zh-Hans", {})),
              "无法创建独立的后台系统设置。");
    EXPECT_EQ(launch.localizedDescription(StringTable("de", {})),
              "Could not create an independent background Settings instance.");
    // Runs over the enum's values rather than a written list, so a new case without its texts
    // fails here.
    for (const ErrorCase which : allCases<ErrorCase>()) {
        EXPECT_FALSE(BackendError(which).defaultText("en").empty());
        EXPECT_FALSE(BackendError(which).defaultText("zh-Hant").empty());
        EXPECT_NE(BackendError(which).defaultText("en"), BackendError(which).defaultText("zh"));
    }
    // The shipped tables agree with the defaults.
    const auto shipped = StringTable::load(QUORVANE_RESOURCE_DIR "/strings", {"zh-Hans"});
    EXPECT_EQ(BackendError(ErrorCase::takenOver).localizedDescription(shipped),
              BackendError(ErrorCase::takenOver).defaultText("zh-Hans"));
}

}  // namespace
}  // namespace quorvane
