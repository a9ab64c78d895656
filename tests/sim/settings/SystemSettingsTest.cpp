/*
 * Checks the simulated System Settings: what its menu bar pane shows through accessibility, how
 * the switches answer a press, which language the heading takes, and when opening the pane starts
 * another instance. Each test fills a JSON template with scenario(), builds a Desktop from it with
 * start(), and then reads the elements or opens the pane through the launcher. Delays run on the
 * simulated clock of the task environment and pass only when a test moves it forward. Hidden
 * instances are backed by real processes, so their end has to be waited for in another way.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/PropertyList.h"
#include "base/TaskEnvironment.h"
#include "sim/Desktop.h"
#include "sim/apps/ProcessTable.h"
#include "support/RealProcessWait.h"

namespace quorvane::sim {
namespace {

using platform::AXElement;
using platform::OpenConfiguration;
using platform::RunningApplication;

// A template and not yet valid JSON: scenario() must first replace LANGUAGE, USER and EXTRA. The
// order of the switches matters, since the tests find them by their row, and each one answers a
// press in a different way. The longest delay of a switch is the 2 seconds of "Late", which the
// press test waits out.
const std::string settingsDesktopJson = R"({
  "system": { "languages": ["LANGUAGE"] },
  "screens": [ { "name": "Main", "frame": [0, 0, 1440, 900] } ],
  "applications": [
    { "pid": 310, "name": "Finder", "bundleIdentifier": "com.apple.finder", "frontmost": true }
  ],
  "settings": {
    "switches": [
      { "label": "Dropbox", "allowed": false },
      { "label": "Late", "allowed": false, "response": "late", "delay": 2 },
      { "label": "Stuck", "allowed": false, "response": "never" },
      { "label": "Bouncy", "allowed": false, "response": "flipsBack", "delay": 1 },
      { "label": "Locked", "allowed": false, "enabled": false, "role": "AXCheckBox" }
    ],
    USER
    "paneDelay": 0.5, "hideDelay": 0.2 EXTRA
  }
})";

// The extra text follows the last member of "settings", so it must begin with a comma, as in ,
// "reusesInstance": true. Empty text leaves the object as it is.
std::string scenario(std::string_view language = "en", std::string_view extra = "",
                     bool userInstance = true) {
    std::string json = settingsDesktopJson;
    // Replaces the first occurrence only. The marker must be present: otherwise find() gives npos
    // and replace() throws std::out_of_range. The search minds case, so LANGUAGE does not hit the
    // key "languages".
    auto replace = [&json](std::string_view from, std::string_view to) {
        json.replace(json.find(from), from.size(), to);
    };
    replace("LANGUAGE", language);
    // The member brings its own trailing comma, because "paneDelay" always follows it.
    replace("USER", userInstance ? R"("userInstance": { "frontmost": false },)" : "");
    replace(" EXTRA", extra);
    return json;
}

class SystemSettingsTest : public ::testing::Test {
  protected:
    void start(const std::string& json, bool withProgram = true) {
        // A test may call start() again for its next case. The old desktop goes first, because the
        // assignment below would otherwise build the new one while the old one still exists on the
        // same loop.
        desktop_.reset();
        Desktop::Options options;
        options.executablePath = "/opt/quorvane";
        // Without a program a new instance has nothing to run, and opening the pane then gives no
        // application.
        if (withProgram) {
            options.processProgram = QUORVANE_BINARY;
        }
        desktop_ = std::make_unique<Desktop>(env.loop(), Scenario::parse(json), options);
        // Runs what is due now but does not move the clock, so the pane is up while its switches,
        // due after 0.5 seconds, are still missing.
        env.runUntilIdle();
    }

    // The references from here and from ax() belong to the current desktop and must not be kept
    // across another start().
    World& world() { return desktop_->world(); }
    SimAccessibility& ax() { return desktop_->accessibility(); }

    // Gives an empty list both when the attribute cannot be read and when it holds another type.
    // Tests that index the result therefore first check its size or roles, or rely on the fixed
    // layout of the pane.
    std::vector<AXElement> children(const AXElement& element) {
        auto value = ax().copyAttributeValue(element, "AXChildren");
        const auto* list = value ? platform::valueAs<std::vector<AXElement>>(*value) : nullptr;
        return list ? *list : std::vector<AXElement>{};
    }
    std::string text(const AXElement& element, std::string_view attribute) {
        auto value = ax().copyAttributeValue(element, attribute);
        const auto* found = value ? platform::valueAs<std::string>(*value) : nullptr;
        return found ? *found : "";
    }
    std::vector<std::string> roles(const std::vector<AXElement>& elements) {
        std::vector<std::string> result;
        for (const AXElement& element : elements) {
            result.push_back(text(element, "AXRole"));
        }
        return result;
    }
    // The pane's scroll area in the first window of an instance.
    AXElement scrollArea(std::int32_t pid) {
        // Walks from the application to its first window and on to that window's first child. If a
        // step finds nothing the result is an empty element.
        auto windows = ax().copyAttributeValue(ax().createApplication(pid), "AXWindows");
        const auto* list = windows ? platform::valueAs<std::vector<AXElement>>(*windows) : nullptr;
        if (!list || list->empty()) {
            return {};
        }
        auto inside = children(list->front());
        return inside.empty() ? AXElement() : inside.front();
    }
    // A switch reads 0 or 1, so -1 can only mean that there was no number to read.
    double value(const AXElement& element) {
        auto answer = ax().copyAttributeValue(element, "AXValue");
        const auto* number = answer ? platform::valueAs<double>(*answer) : nullptr;
        return number ? *number : -1;
    }

    // The texts and the configuration are taken by value, so they live in the coroutine across its
    // suspension. The launcher, result and finished are references and must outlive the task.
    static Task<void> opening(SimApplicationLauncher& launcher, std::vector<std::string> urls,
                              OpenConfiguration configuration,
                              std::optional<RunningApplication>& result, bool& finished) {
        result = co_await launcher.openURLs(std::move(urls),
                                            std::string(SystemSettings::bundlePath), configuration);
        finished = true;
    }

    std::optional<RunningApplication> open(
        OpenConfiguration configuration,
        std::string url = std::string(SystemSettings::menuBarPaneURL)) {
        std::optional<RunningApplication> opened;
        // Tells a launch that ended without an application from one that is still waiting, since
        // opened is empty in both cases.
        bool done = false;
        auto task = env.start(opening(desktop_->launcher(), std::vector<std::string>{url},
                                      configuration, opened, done));
        env.runUntilIdle();
        // An expectation and not an assertion, because ASSERT_TRUE returns without a value and
        // cannot be used in a function that returns one.
        EXPECT_TRUE(done);
        return opened;
    }

    static OpenConfiguration hiddenNewInstance() {
        OpenConfiguration configuration;
        configuration.activates = false;
        configuration.hides = true;
        configuration.createsNewApplicationInstance = true;
        configuration.addsToRecentItems = false;
        return configuration;
    }

    // Declared before the desktop, so it is destroyed after it: the desktop uses the loop of this
    // environment until its own end.
    TaskEnvironment env;
    std::unique_ptr<Desktop> desktop_;
};

TEST_F(SystemSettingsTest, ThePaneShowsTheHeadingAndThenOneTitledSwitchPerApplication) {
    start(scenario());
    const auto instances = world().settingsInstances();
    ASSERT_EQ(instances.size(), 1u);
    const AXElement scroll = scrollArea(instances.front());
    ASSERT_EQ(text(scroll, "AXRole"), "AXScrollArea");
    const auto sections = children(scroll);
    // Two pairs of a heading and a group. The second pair is the one about the menu bar, which is
    // why the tests use index 2 for its heading and 3 for the group of switches.
    ASSERT_EQ(roles(sections),
              (std::vector<std::string>{"AXHeading", "AXGroup", "AXHeading", "AXGroup"}));
    EXPECT_EQ(text(sections[2], "AXDescription"), "Allow in the Menu Bar");
    EXPECT_TRUE(children(sections[3]).empty()) << "the switches come a moment later";

    // The scenario's paneDelay. The elements fetched before it stay usable, and the same group now
    // has children.
    env.fastForwardBy(seconds(0.5));
    const auto rows = children(sections[3]);
    // Each application takes two rows, its title and then its switch, so application n, counted
    // from 0, has its switch at 2n + 1. "Locked" is the fifth, n = 4, with its switch at row 9,
    // and it shows the role that the scenario gives it.
    ASSERT_EQ(roles(rows),
              (std::vector<std::string>{"AXStaticText", "AXSwitch", "AXStaticText", "AXSwitch",
                                        "AXStaticText", "AXSwitch", "AXStaticText", "AXSwitch",
                                        "AXStaticText", "AXCheckBox"}));
    EXPECT_EQ(text(rows[0], "AXValue"), "Dropbox");
    auto title = ax().copyAttributeValue(rows[1], "AXTitleUIElement");
    ASSERT_TRUE(title);
    // The link between title and switch is checked in both directions: the switch names its title
    // here, and the title names its switch below.
    EXPECT_EQ(*platform::valueAs<AXElement>(*title), rows[0]);
    auto serves = ax().copyAttributeValue(rows[0], "AXServesAsTitleForUIElements");
    ASSERT_TRUE(serves);
    EXPECT_EQ(*platform::valueAs<std::vector<AXElement>>(*serves), std::vector{rows[1]});
    EXPECT_EQ(value(rows[1]), 0);
    auto enabled = ax().copyAttributeValue(rows[9], "AXEnabled");
    ASSERT_TRUE(enabled);
    EXPECT_FALSE(*platform::valueAs<bool>(*enabled));
}

TEST_F(SystemSettingsTest, EachSwitchAnswersAPressAsTheScenarioSays) {
    // The row is the index of the switch itself, so it is odd. The two numbers are the values
    // expected right after the press and once all delays have passed.
    struct Case {
        std::string label;
        std::size_t row;
        double afterPress;
        double afterDelay;
    };
    // "Late" turns on only after its 2 seconds, so it goes 0, then 1. "Bouncy" turns on at once
    // and back after 1 second, so it goes 1, then 0. "Stuck" and "Locked" stay at 0.
    const Case cases[] = {
        {"Dropbox", 1, 1, 1}, {"Late", 3, 0, 1},   {"Stuck", 5, 0, 0},
        {"Bouncy", 7, 1, 0},  {"Locked", 9, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh desktop for each case, so the count of presses starts at zero and no delay of an
        // earlier case is pending.
        start(scenario());
        const std::int32_t pid = world().settingsInstances().front();
        env.fastForwardBy(seconds(0.5));
        const auto rows = children(children(scrollArea(pid))[3]);
        // The press succeeds for all five, also for the ones that never change. The result says
        // only that the press was taken; the value has to be read to learn what it did.
        EXPECT_EQ(ax().performAction(rows[c.row], "AXPress"), platform::AXError::success);
        env.runUntilIdle();
        EXPECT_EQ(value(rows[c.row]), c.afterPress) << c.label;
        env.fastForwardBy(seconds(2));
        EXPECT_EQ(value(rows[c.row]), c.afterDelay) << c.label;
        // The world's own state must agree with the value shown, and the press counts even when
        // the switch ignored it.
        EXPECT_EQ(world().switchAllowed(c.label), c.afterDelay == 1) << c.label;
        EXPECT_EQ(world().switchPresses(c.label), 1) << c.label;
    }
}

TEST_F(SystemSettingsTest, TheHeadingFollowsTheSystemsLanguageThroughTheShippedTable) {
    struct Case {
        std::string language;
        std::string extra;
        std::string heading;
    };
    // A region falls back to its language, as de-CH does to German, and ja gets the English text.
    // A scenario may bring its own table, as the first fr case does; an unreadable table leads
    // back to English, and "heading" sets the text directly.
    const Case cases[] = {
        {"en", "", "Allow in the Menu Bar"},
        {"zh-Hans", "", "允许在菜单栏中显示"},
        {"de-CH", "", "In der Menüleiste erlauben"},
        {"ja", "", "Allow in the Menu Bar"},
        {"fr", R"(, "headingTable": { "fr": "Autoriser" })", "Autoriser"},
        {"fr", R"(, "headingTable": "unreadable")", "Allow in the Menu Bar"},
        {"en", R"(, "heading": "Menu Bar Items")", "Menu Bar Items"},
    };
    for (const Case& c : cases) {
        start(scenario(c.language, c.extra));
        const auto sections = children(scrollArea(world().settingsInstances().front()));
        ASSERT_EQ(sections.size(), 4u);
        // The extra text is part of the message because fr and en each appear more than once.
        EXPECT_EQ(text(sections[2], "AXDescription"), c.heading) << c.language << c.extra;
    }
}

TEST_F(SystemSettingsTest, TheHeadingTableIsAFileOfTheSystem) {
    start(scenario());
    const auto contents = desktop_->files().contents(SystemSettings::headingTablePath);
    ASSERT_TRUE(contents);
    const PropertyList table = PropertyList::parse(*contents);
    ASSERT_TRUE(table.isDictionary());
    // The table maps a language to a dictionary from the English heading to its translation. Its
    // key is zh_CN, while the system's language in the heading test is zh-Hans, so the lookup has
    // to bring the two forms together.
    const auto& chinese = table.dictionary().at("zh_CN").dictionary();
    EXPECT_EQ(chinese.at("Allow in the Menu Bar").string(), "允许在菜单栏中显示");

    // An unreadable table is still there as a file; only parsing it fails. That is a different
    // case from a missing file.
    start(scenario("en", R"(, "headingTable": "unreadable")"));
    const auto broken = desktop_->files().contents(SystemSettings::headingTablePath);
    ASSERT_TRUE(broken);
    EXPECT_THROW(PropertyList::parse(*broken), PropertyListError);
}

TEST_F(SystemSettingsTest, AHiddenNewInstanceIsARealProcessWhoseStateOthersCanRead) {
    start(scenario());
    const std::int32_t user = world().settingsInstances().front();
    // Declared before the subscription, so it outlives the callback that refers to it.
    std::vector<platform::WorkspaceNotification> heard;
    Subscription terminated = desktop_->workspace().observe(
        platform::WorkspaceNotification::didTerminateApplication,
        [&heard](const RunningApplication&) {
            heard.push_back(platform::WorkspaceNotification::didTerminateApplication);
        });
    const auto opened = open(hiddenNewInstance());
    ASSERT_TRUE(opened);
    const std::int32_t pid = opened->processIdentifier;
    EXPECT_NE(pid, user);
    EXPECT_EQ(opened->bundleIdentifier, "com.apple.systempreferences");
    EXPECT_EQ(opened->bundleURL, "/System/Applications/System Settings.app");
    EXPECT_FALSE(opened->isHidden) << "it hides itself once launched";
    EXPECT_FALSE(opened->isActive);

    // A real process of this machine, running the program given.
    const auto kernel = ProcessTable::process(pid);
    // The real process is a child of this test and runs the given binary. Its path is compared in
    // canonical form, with symbolic links resolved, and the launch date must be the start time of
    // that process.
    ASSERT_TRUE(kernel);
    EXPECT_EQ(kernel->parent, ::getpid());
    EXPECT_EQ(ProcessTable::executable(pid), std::filesystem::canonical(QUORVANE_BINARY).string());
    EXPECT_EQ(opened->launchDate, ProcessTable::startDate(*kernel));

    const ApplicationRecords records;
    // The scenario's hideDelay. Before it the instance was visible, and afterwards the record
    // shows exactly one hide.
    env.fastForwardBy(seconds(0.2));
    const auto record = records.live(pid);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->hidden);
    EXPECT_EQ(record->hides, 1u);
    EXPECT_EQ(record->launchDate, opened->launchDate);
    // The record gives the path that the application has in the simulation, while the process
    // table above gives the binary that really runs.
    EXPECT_EQ(record->executablePath,
              "/System/Applications/System Settings.app/Contents/MacOS/System Settings");

    desktop_->world().activateApplication(pid);
    // Read again, because the record fetched above was taken before the activation.
    EXPECT_EQ(records.live(pid)->activations, 1u);
    EXPECT_TRUE(records.live(pid)->frontmost);

    // Asked to quit, the process ends, and with it the application and its state file.
    EXPECT_TRUE(desktop_->workspace().terminate(pid));
    // A real process ends in its own time, which moving the simulated clock does not bring about,
    // so this waits until the workspace no longer lists it.
    ASSERT_TRUE(quorvane::test::waitForRealProcesses(
        env, [&] { return !desktop_->workspace().runningApplication(pid); }));
    EXPECT_FALSE(records.stored(pid));
    EXPECT_EQ(heard.size(), 1u);
}

// The machine's process identifiers come round again: a real process may be given one that a
// simulated application holds. The kernel hands out the one after its last, which (in this
// process's namespace, and only with the right to) a test can set, so that the hidden
// instance's first process is given the holder's identifier.
TEST_F(SystemSettingsTest, AnIdentifierASimulatedApplicationHoldsIsNotGivenTwice) {
    // If a file cannot be read its number stays 0. Without a maximum the loop below finds no
    // candidate, and the test is skipped.
    std::int64_t last = 0;
    std::ifstream("/proc/sys/kernel/ns_last_pid") >> last;
    std::int64_t maximum = 0;
    std::ifstream("/proc/sys/kernel/pid_max") >> maximum;
    std::int32_t holder = 0;
    // Starts 200 past the last identifier, which leaves room for processes that start in the
    // meantime. With 5000 as the last one, the first candidate is 5200.
    for (std::int64_t candidate = last + 200; candidate < maximum; ++candidate) {
        if (!std::filesystem::exists("/proc/" + std::to_string(candidate))) {
            holder = static_cast<std::int32_t>(candidate);
            break;
        }
    }
    // Opened early to learn whether writing is allowed, but written only just before the launch.
    std::ofstream next("/proc/sys/kernel/ns_last_pid");
    if (holder == 0 || !next) {
        GTEST_SKIP() << "the next process identifier cannot be set here";
    }
    std::string json = scenario();
    // Adds the holder right after Finder. The searched text occurs once, since the user's instance
    // has "frontmost": false.
    json.replace(json.find("\"frontmost\": true }"), std::string("\"frontmost\": true }").size(),
                 "\"frontmost\": true },\n    { \"pid\": " + std::to_string(holder) +
                     ", \"name\": \"Holder\", \"bundleIdentifier\": \"com.example.holder\" }");
    start(json);

    // The kernel gives out the number after this one: for holder 5200 it writes 5199, and the next
    // process gets 5200. The flush is needed, because otherwise the number would still sit in the
    // stream's buffer during the launch.
    next << holder - 1 << std::flush;
    const auto opened = open(hiddenNewInstance());
    ASSERT_TRUE(opened) << "the launch must not fail on the simulation's own identifiers";
    EXPECT_NE(opened->processIdentifier, holder);
    // The process that met the holder's identifier is gone, and its end ended nothing.
    ASSERT_TRUE(quorvane::test::waitForRealProcesses(env, [holder] {
        // Either no process has the number any more, or one that is not a child of this test has
        // it by now.
        const auto kernel = ProcessTable::process(holder);
        return !kernel || kernel->parent != ::getpid();
    }));
    // Handles what the end of that process has queued, so that the check on the holder comes after
    // any effect it could have.
    env.runUntilIdle();
    EXPECT_TRUE(desktop_->workspace().runningApplication(holder)) << "Holder still runs";
    EXPECT_TRUE(desktop_->workspace().runningApplication(opened->processIdentifier));
}

TEST_F(SystemSettingsTest, OpeningThePaneStartsAnInstanceOnlyWhereTheSystemWould) {
    enum class Expect { newInstance, userInstance, none };
    struct Case {
        std::string name;
        std::string extra;
        bool createsNew;
        bool program;
        std::string url;
        Expect expect;
    };
    const std::string pane(SystemSettings::menuBarPaneURL);
    // Only a request for a new instance, with a program and for this pane, adds one. Otherwise the
    // user's instance is handed back, or nothing is.
    const Case cases[] = {
        {"new instance", "", true, true, pane, Expect::newInstance},
        {"the running one", "", false, true, pane, Expect::userInstance},
        {"handed back", R"(, "reusesInstance": true)", true, true, pane, Expect::userInstance},
        {"launch fails", R"(, "launchFails": true)", true, true, pane, Expect::none},
        {"no program", "", true, false, pane, Expect::none},
        {"another pane", "", true, true, "x-apple.systempreferences:com.apple.Displays",
         Expect::none},
    };
    for (const Case& c : cases) {
        start(scenario("en", c.extra), c.program);
        const std::int32_t user = world().settingsInstances().front();
        OpenConfiguration configuration = hiddenNewInstance();
        configuration.createsNewApplicationInstance = c.createsNew;
        const auto opened = open(configuration, c.url);
        switch (c.expect) {
            case Expect::newInstance:
                ASSERT_TRUE(opened) << c.name;
                EXPECT_NE(opened->processIdentifier, user) << c.name;
                EXPECT_EQ(world().settingsInstances().size(), 2u) << c.name;
                break;
            case Expect::userInstance:
                ASSERT_TRUE(opened) << c.name;
                EXPECT_EQ(opened->processIdentifier, user) << c.name;
                EXPECT_EQ(world().settingsInstances().size(), 1u) << c.name;
                break;
            case Expect::none:
                EXPECT_FALSE(opened) << c.name;
                // The count shows that a launch without a result leaves no instance behind; after
                // a successful new one it is 2, the user's and the new one.
                EXPECT_EQ(world().settingsInstances().size(), 1u) << c.name;
                break;
        }
    }
}

}  // namespace
}  // namespace quorvane::sim
