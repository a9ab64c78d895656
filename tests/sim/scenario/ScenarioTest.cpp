/*
 * Checks which scenario texts the parser accepts, and that a refusal names the place and the
 * reason. Small builders wrap a fragment in an otherwise valid scenario, so that the fragment
 * alone decides the outcome. Tables of bad texts go through one helper that parses each and looks
 * for the expected words in the error; a matching table holds values exactly at the limits, which
 * must pass. Loading from disk is covered separately, and the sample scenarios are loaded and
 * built into desktops to see that their items fit.
 */
#include "sim/scenario/Scenario.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "sim/SimTestSupport.h"

namespace quorvane::sim::test {
namespace {

// One display and the given members after it.
std::string withScreen(const std::string& members) {
    // The comma is added only when members follow, because the parser refuses a comma with nothing
    // after it.
    return R"({"screens": [{"frame": [0, 0, 1000, 700]}])" +
           (members.empty() ? std::string() : ", " + members) + "}";
}

// An application named A with the given extras.
std::string withExtras(const std::string& extras) {
    // The text is placed between the list's brackets as it stands, so it may hold several extras
    // separated by commas.
    return withScreen(R"("applications": [{"name": "A", "extras": [)" + extras + "]}]");
}

// `depth` submenus one inside another below the extra's menu.
std::string withSubmenuDepth(int depth) {
    // Built with loops and not by recursion, so a depth of several hundred thousand does not use
    // up the stack here. A depth of 1 gives one submenu that holds the leaf.
    std::string menu;
    for (int level = 0; level < depth; ++level) {
        menu += R"({"submenu": [)";
    }
    menu += R"({"title": "leaf"})";
    for (int level = 0; level < depth; ++level) {
        menu += "]}";
    }
    return withExtras(R"({"menu": [)" + menu + "]}");
}

// A scenario text and a part of the error it must cause. Only the part that matters to the case
// needs to be given.
struct Refusal {
    std::string json;
    std::string message;
};

// Failures are recorded without stopping, so one wrong case does not hide those after it. An
// exception of another type is not caught here and fails the test. The text is cut to 200
// characters because one of the cases runs to millions.
void expectRefused(const Refusal& c) {
    try {
        Scenario::parse(c.json);
        ADD_FAILURE() << "accepted: " << c.json.substr(0, 200);
    } catch (const ScenarioError& error) {
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
            << error.what() << "\nexpected: " << c.message;
    }
}

TEST(ScenarioTest, MalformedScenariosAreRefusedWithTheirPlace) {
    // The misspelled keys are deliberate: an unknown key has to be refused, since ignoring it
    // would leave the scenario quietly without the setting. Places are written as a path with
    // indexes from 0, and syntax errors as line and column from 1. The lone brace ends after
    // column 1, so its error is reported at column 2.
    const Refusal cases[] = {
        {"{",
         "scenario: line 1, column 2: not valid JSON: the text ends before the value is complete"},
        {R"({"screens": []})", "scenario.screens: at least one screen"},
        {R"({"screns": []})", "unknown key \"screns\""},
        {R"({"screens": [{"frame": [10, 0, 100, 100]}]})",
         "primary display must sit at the origin"},
        {R"({"screens": [{"frame": [0, 0, 100]}]})", "scenario.screens[0].frame: expected a list"},
        {withScreen(R"("system": {"version": "27.x"})"), "scenario.system.version"},
        {withScreen(R"("applications": [{"name": "A", "pid": 5}, {"name": "B", "pid": 5}])"),
         "scenario.applications[1].pid: process identifier 5 is used twice"},
        {withScreen(R"("applications": [{"extras": []}])"), "needs a bundleIdentifier or a name"},
        {withExtras(R"({"width": -3})"), "scenario.applications[0].extras[0].width"},
        {withExtras(R"({"pressResult": 12})"), "not an Accessibility result code"},
        {withExtras(R"({"pressable": 0})"), "scenario.applications[0].extras[0].pressable"},
        {withExtras(R"({"respondsOffScreen": "no"})"),
         "scenario.applications[0].extras[0].respondsOffScreen"},
        {withScreen(R"("heldModifiers": ["hyper"])"), "unknown modifier"},
        {withScreen(R"("menuBarScreen": 1)"), "scenario.menuBarScreen"},
        {withScreen(R"("positions": {"k": "high"})"), "scenario.positions.k: expected a number"},
        {withScreen(R"("loginItem": {"status": "on"})"),
         "scenario.loginItem.status: expected \"notRegistered\", \"enabled\" or "
         "\"requiresApproval\""},
        {withScreen(R"("loginItem": {"registration": "maybe"})"),
         "scenario.loginItem.registration: expected \"succeeds\", \"requiresApproval\" or "
         "\"fails\""},
        {withScreen(R"("loginItem": {"unregistration": true})"),
         "scenario.loginItem.unregistration"},
        {withScreen(R"("loginItem": {"approval": "yes"})"), "unknown key \"approval\""},
        {withScreen(R"("updates": {"availble": "1.4.0"})"), "unknown key \"availble\""},
        {withScreen(R"("updates": {"available": ""})"),
         "scenario.updates.available: expected a version"},
        {withScreen(R"("updates": {"scheduledCheckAfter": -1})"),
         "scenario.updates.scheduledCheckAfter: expected 0 to 86400 seconds"},
        {withScreen(R"("updates": {"automaticChecks": "yes"})"),
         "scenario.updates.automaticChecks"},
    };
    for (const auto& c : cases) {
        expectRefused(c);
    }
    // A file that is missing raises the same exception type as bad content, so a caller needs only
    // one handler.
    EXPECT_THROW(Scenario::load("/nonexistent/scenario.json"), ScenarioError);
}

// A file that cannot be read at all (missing, or a folder) is told apart from one that says
// something wrong.
TEST(ScenarioTest, AFileThatCannotBeReadIsNotReadAsAnEmptyOne) {
    // Gives back the error's kind together with its message. The text is made a std::string in
    // both returns because a lambda's return statements must agree on one type.
    const auto kindOf = [](const std::filesystem::path& path) {
        try {
            Scenario::load(path);
        } catch (const ScenarioError& error) {
            return std::pair(error.kind(), std::string(error.what()));
        }
        return std::pair(ScenarioError::Kind::content, std::string("loaded"));
    };
    const auto folder = std::filesystem::path(QUORVANE_RESOURCE_DIR) / "scenarios";
    // A folder exists, so a check for existence would not catch it. The message carries the
    // system's own reason, which tells it apart from a missing path.
    EXPECT_EQ(kindOf(folder), std::pair(ScenarioError::Kind::unreadable,
                                        folder.string() + ": cannot be read (Is a directory)"));
    EXPECT_EQ(kindOf("/nonexistent/scenario.json"),
              std::pair(ScenarioError::Kind::unreadable,
                        std::string("/nonexistent/scenario.json: cannot be read (No such file or "
                                    "directory)")));
    // /dev/null opens and reads without error but yields no text, so the complaint is about
    // content and not about reading.
    EXPECT_EQ(kindOf("/dev/null").first, ScenarioError::Kind::content)
        << kindOf("/dev/null").second;
}

TEST(ScenarioTest, NonsenseThatReadsAsJsonIsRefusedWithItsPlace) {
    // Far deeper than a recursive parser's stack could bear, so the depth must be checked while
    // descending. The menu list is level 6 and a submenu adds two, so 29 submenus reach level 64.
    // The text before them takes 96 columns and each opening 13, so the 30th brace, the first at
    // level 65, stands at column 96 + 29 * 13 + 1 = 474.
    const std::string deepest = withSubmenuDepth(400'000);
    // The large whole numbers are chosen for what they would become if cut down. 4294967296 is 2
    // to the 32nd and would turn into nesting 0, and 4294967297 into pid 1, both in range.
    // 18446744073709526412 would turn into -25204 as a signed 64-bit number. Ranges must therefore
    // be checked before a value is narrowed. The NUL byte is added as a separate character, since
    // a literal passed to std::string would end at it.
    const Refusal cases[] = {
        // Menus nest only so deep, however deep the text goes.
        {withSubmenuDepth(ScenarioLimits::submenuDepth + 1),
         "].submenu: submenus nest at most 16 levels deep"},
        {deepest, "scenario: line 1, column 474: nested deeper than 64 levels"},
        {std::string(100, '[') + std::string(100, ']'), "nested deeper than 64 levels"},
        // Durations.
        {withExtras(R"({"popup": {"closeAfter": -5}})"),
         "scenario.applications[0].extras[0].popup.closeAfter: expected 0 to 86400 seconds"},
        {withScreen(R"("applications": [{"name": "A", "responseDelay": 1e300}])"),
         "scenario.applications[0].responseDelay: expected 0 to 86400 seconds"},
        // Whole numbers that would wrap into range.
        {withExtras(R"({"nesting": 4294967296})"),
         "scenario.applications[0].extras[0].nesting: expected a whole number from 0 to 16"},
        {withExtras(R"({"nesting": 2.5})"), "extras[0].nesting: expected a whole number"},
        {withExtras(R"({"pressResult": 18446744073709526412})"),
         "not an Accessibility result code"},
        {withScreen(R"("applications": [{"name": "A", "pid": 4294967297}])"),
         "scenario.applications[0].pid: expected a whole number from 1 to 99999"},
        {withScreen(R"("menuBarScreen": 18446744073709551615)"),
         "scenario.menuBarScreen: expected a whole number from 0 to 0"},
        // Identifiers the system keeps: the window server and this application.
        {withScreen(R"("applications": [{"name": "A", "pid": 88}])"),
         "scenario.applications[0].pid: process identifier 88 is the system's own"},
        {withScreen(R"("applications": [{"name": "A", "pid": 4242}])"),
         "process identifier 4242 is the system's own"},
        {withScreen(R"("applications": [{"name": "A", "frontmost": true},
                                        {"name": "B", "frontmost": true}])"),
         "scenario.applications[1].frontmost: applications[0] is frontmost already"},
        // Displays.
        {R"({"screens": [{"frame": [0, 0, 1000, 700]}, {"frame": [-500, 100, 600, 600]}]})",
         "scenario.screens[1].frame: overlaps screens[0]"},
        {R"({"screens": [{"frame": [0, 0, 1e9, 700]}]})",
         "scenario.screens[0].frame: a display is at most 20000 points"},
        {R"({"screens": [{"frame": [0, 0, 100, 100]}, {"frame": [1e12, 0, 100, 100]}]})",
         "scenario.screens[1].frame: a display lies at most 100000 points"},
        // The order the version keeps.
        {withScreen(R"("order": ["status:A::a"])"),
         "scenario.order: from 27.0.0 on the system orders by the position table"},
        {withScreen(R"("system": {"version": "15.3", "weightOrder": "ascending"})"),
         "scenario.system.weightOrder: before 27.0.0"},
        {withScreen(R"("system": {"weightOrder": "sideways"})"),
         "scenario.system.weightOrder: expected \"descending\" or \"ascending\""},
        // Two extras under one position-table key, given or made from owner and uid.
        {withExtras(R"({"identifier": "a"}, {"identifier": "a"})"),
         "scenario.applications[0].extras[1]: position-table key \"status:A::a\" is "
         "scenario.applications[0].extras[0]'s"},
        {withScreen(R"("applications": [{"name": "A", "extras": [{"key": "module:clock"}]},
                                        {"name": "B", "extras": [{"key": "module:clock"}]}])"),
         "scenario.applications[1].extras[0]: position-table key \"module:clock\""},
        // Repeated member names, and anything after the value.
        {R"({"screens": [{"frame": [0, 0, 10, 10]}], "applications": [{"name": "A",
            "extras": [{"title": "x", "width": 3, "title": "y"}]}]})",
         "scenario.applications[0].extras[0].title: given twice"},
        {R"({"screens": [{"frame": [0, 0, 10, 10]}], "screens": []})",
         "scenario.screens: given twice"},
        {std::string(R"({"screens": [{"frame": [0, 0, 10, 10]}]})") + '\0' + "garbage",
         "scenario: line 1, column 41: a NUL byte (nothing may follow the JSON value)"},
        // Where the text stops being JSON, by line and column (in characters), and why.
        {R"({"screens": [{"frame": [0, 0, 10, 10]}]} {})",
         "scenario: line 1, column 42: not valid JSON: nothing may follow the value"},
        {R"({"screens": [{"frame": [0, 0, 1e400, 10]}]})",
         "scenario: line 1, column 31: the number \"1e400\" is beyond what a double holds"},
        {R"({"screens": [{"name": "Écran", "frame": [0, 0, 10, 10],}]})",
         "scenario: line 1, column 56: not valid JSON: unexpected \"}\""},
        {"{\n  \"screens\": [\n    {\"frame\": [0, 0, 10, 10]}\n  ]\n  \"pointer\": [1, 1]\n}",
         "scenario: line 5, column 3: not valid JSON: unexpected \"\\\"pointer\\\"\""},
        {"{\"screens\": [{\"name\": \"Two\nlines\"}]}",
         "scenario: line 1, column 27: not valid JSON: a text in quotes that is not closed"},
        // The status bar's stated thickness.
        {withScreen(R"("system": {"statusBarThickness": 0.5})"),
         "scenario.system.statusBarThickness: expected 1 to 79 points"},
        {withScreen(R"("system": {"statusBarThickness": 79.5})"),
         "scenario.system.statusBarThickness: expected 1 to 79 points"},
        {withExtras(R"({"failingAttributes": {"AXTitle": 0}})"),
         "failingAttributes.AXTitle: 0 is success, not a failure"},
    };
    // Columns count characters and not bytes. In the case with the stray comma, É takes two bytes
    // in UTF-8 but one column, so the closing brace is found at 56 where a count of bytes would
    // give 57.
    for (const auto& c : cases) {
        expectRefused(c);
    }
}

// The counterpart of the refusals: a check that is off by one, or too broad, shows up here.
TEST(ScenarioTest, TheLimitsThemselvesAreAccepted) {
    // Sixteen submenus make 39 levels of brackets, well under 64, so the submenu limit is the one
    // being tested. The second display runs from -20000 to 0 and shares only its edge with the
    // first. In the last case 100 brackets stand inside a title, followed by an escaped quote and
    // more braces: a depth count that took the escaped quote for the end of the text would go
    // wrong.
    const std::string cases[] = {
        withSubmenuDepth(ScenarioLimits::submenuDepth),
        withExtras(R"({"nesting": 16, "popup": {"closeAfter": 86400}})"),
        withScreen(R"("applications": [{"name": "A", "pid": 99999, "responseDelay": 0}])"),
        withScreen(R"("system": {"statusBarThickness": 1})"),
        withScreen(R"("system": {"statusBarThickness": 79, "weightOrder": "ascending"})"),
        // Displays that touch do not overlap.
        R"({"screens": [{"frame": [0, 0, 1000, 700]}, {"frame": [-20000, -300, 20000, 1000]}]})",
        // The same uid under two owners makes two keys.
        withScreen(R"("applications": [{"name": "A", "extras": [{"identifier": "x"}]},
                                       {"name": "B", "extras": [{"identifier": "x"}]}])"),
        withScreen(R"("system": {"version": "15.3"}, "order": ["k"])"),
        // Brackets inside texts nest nothing.
        withExtras(R"({"title": ")" + std::string(100, '[') + R"(\"{{{{"})"),
    };
    for (const auto& json : cases) {
        EXPECT_NO_THROW(Scenario::parse(json)) << json;
    }
    // No version is given, and the weight order is accepted although versions before 27.0.0 refuse
    // it, so the default version is one that uses the position table. Without the setting the
    // order is descending.
    const Scenario ascending =
        Scenario::parse(withScreen(R"("system": {"weightOrder": "ascending"})"));
    EXPECT_EQ(ascending.weightOrder, WeightOrder::ascending);
    EXPECT_EQ(Scenario::parse(withScreen("")).weightOrder, WeightOrder::descending);
}

class SampleScenarioTest : public DesktopTest, public ::testing::WithParamInterface<std::string> {};

// Guards the sample files themselves: a sample edited so that its extras no longer fit beside this
// application's items fails here.
TEST_P(SampleScenarioTest, SamplesBuildADesktopWhoseExtrasAllFitUnfolded) {
    const auto path =
        std::filesystem::path(QUORVANE_RESOURCE_DIR) / "scenarios" / (GetParam() + ".json");
    const Scenario scenario = Scenario::load(path);
    // The desktop is made directly from the loaded scenario, which is kept because its number of
    // displays is needed at the end.
    desktop_ = std::make_unique<Desktop>(env.loop(), scenario);
    // Room is left for this application's toggle, a spacer and its boundary.
    auto toggle = desktop().statusBar().statusItem(platform::squareStatusItemLength);
    auto spacer = desktop().statusBar().statusItem(0);
    auto boundary = desktop().statusBar().statusItem(1);
    // The three new items get their places only when the loop runs, so the layout must not be read
    // before this.
    env.runUntilIdle();
    const auto items = world().statusItems();
    EXPECT_FALSE(items.empty());
    for (const PlacedItem& placed : items) {
        EXPECT_TRUE(placed.onScreen) << placed.label;
    }
    const std::string text = desktop().renderMenuBars();
    // The rendered text has one line for each display, ended by a newline, so counting newlines
    // counts displays. The cast avoids comparing a signed count with an unsigned size.
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')),
              scenario.screens.size());
}

// The parameter is the file's name without its extension. Hyphens are taken out for the test name,
// which may not contain them, so two-displays runs as twodisplays.
INSTANTIATE_TEST_SUITE_P(Resources, SampleScenarioTest,
                         ::testing::Values("laptop", "two-displays", "older-system"),
                         [](const ::testing::TestParamInfo<std::string>& tested) {
                             std::string name = tested.param;
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace quorvane::sim::test
