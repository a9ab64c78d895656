/*
 * Tests reading scenarios, building desktops from them and drawing a menu bar as one line of text.
 * Malformed JSON must be refused with an error that points at the offending place. The sample
 * scenarios are loaded from the resource directory and laid out with this application's own items
 * added. The renderer is tested apart from these, on a view filled in by hand, so its expected
 * line depends on no layout.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "sim/MenuBarRenderer.h"
#include "sim/Scenario.h"
#include "sim/SimTestSupport.h"

namespace quorvane::sim::test {
namespace {

TEST(ScenarioTest, MalformedScenariosAreRefusedWithTheirPlace) {
    // Each message is a fragment searched for in the error, not its full text. Places are written
    // as paths with indexes from 0, such as scenario.screens[0].frame.
    const struct {
        std::string json;
        std::string message;
    } cases[] = {
        {"{", "not valid JSON"},
        {R"({"screens": []})", "scenario.screens: at least one screen"},
        {R"({"screns": []})", "unknown key \"screns\""},
        {R"({"screens": [{"frame": [10, 0, 100, 100]}]})",
         "primary display must sit at the origin"},
        {R"({"screens": [{"frame": [0, 0, 100]}]})", "scenario.screens[0].frame: expected a list"},
        {R"({"screens": [{"frame": [0, 0, 1, 1]}], "system": {"version": "27.x"}})",
         "scenario.system.version"},
        {R"({"screens": [{"frame": [0, 0, 1, 1]}], "applications": [{"name": "A", "pid": 5},
            {"name": "B", "pid": 5}]})",
         "process identifier 5 is used twice"},
        {R"({"screens": [{"frame": [0, 0, 1, 1]}], "applications": [{"extras": []}]})",
         "needs a bundleIdentifier or a name"},
        {R"({"screens": [{"frame": [0, 0, 1, 1]}], "applications": [{"name": "A",
            "extras": [{"width": -3}]}]})",
         "scenario.applications[0].extras[0].width"},
        {R"({"screens": [{"frame": [0, 0, 1, 1]}], "applications": [{"name": "A",
            "extras": [{"pressResult": 12}]}]})",
         "not an Accessibility result code"},
        {R"({"screens": [{"frame": [0, 0, 1, 1]}], "heldModifiers": ["hyper"]})",
         "unknown modifier"},
        {R"({"screens": [{"frame": [0, 0, 1, 1]}], "menuBarScreen": 1})", "menuBarScreen"},
        {R"({"screens": [{"frame": [0, 0, 1, 1]}], "positions": {"k": "high"}})",
         "scenario.positions.k: expected a number"},
    };
    for (const auto& c : cases) {
        try {
            Scenario::parse(c.json);
            // Reached when parse did not throw; the loop goes on, so one run reports every case
            // that fails.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const ScenarioError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    // A file that cannot be read is reported with the same exception type as malformed content, so
    // a caller needs one handler.
    EXPECT_THROW(Scenario::load("/nonexistent/scenario.json"), ScenarioError);
}

class SampleScenarioTest : public DesktopTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(SampleScenarioTest, SamplesBuildADesktopWhoseExtrasAllFitUnfolded) {
    // "laptop" becomes scenarios/laptop.json under the resource directory.
    const auto path =
        std::filesystem::path(QUORVANE_RESOURCE_DIR) / "scenarios" / (GetParam() + ".json");
    const Scenario scenario = Scenario::load(path);
    // Assigned directly because start() takes JSON text, and the parsed scenario is needed again
    // below for its number of screens.
    desktop_ = std::make_unique<Desktop>(env.loop(), scenario);
    // Room is left for this application's toggle, a spacer and its boundary.
    auto toggle = desktop().statusBar().statusItem(platform::squareStatusItemLength);
    auto spacer = desktop().statusBar().statusItem(0);
    auto boundary = desktop().statusBar().statusItem(1);
    env.runUntilIdle();
    const auto items = world().statusItems();
    // Without this check the loop below would pass on a desktop that has no items.
    EXPECT_FALSE(items.empty());
    for (const PlacedItem& placed : items) {
        EXPECT_TRUE(placed.onScreen) << placed.label;
    }
    const std::string text = desktop().renderMenuBars();
    // Each display's line ends in a newline, so counting newlines counts displays.
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')),
              scenario.screens.size());
}

INSTANTIATE_TEST_SUITE_P(Resources, SampleScenarioTest,
                         ::testing::Values("laptop", "two-displays", "older-system"),
                         [](const ::testing::TestParamInfo<std::string>& tested) {
                             std::string name = tested.param;
                             // GoogleTest does not accept hyphens in test names, so "two-displays"
                             // becomes "twodisplays".
                             std::erase(name, '-');
                             return name;
                         });

TEST(MenuBarRendererTest, OneLinePerDisplayWithHousingGapsAndPushedOffItems) {
    MenuBarView bar;
    // Indexes count from 0 while the text counts from 1, so this prints as "Display 1".
    bar.screen = 0;
    bar.name = "Laptop";
    bar.frame = Rect(0, 0, 1000, 700);
    // The housing covers x 400 to 600. The menus end at 94, so the gap before it is drawn as
    // "...", while the toggle starts right at 600 and gets no gap.
    bar.cameraHousing = Rect(400, 0, 200, 32);
    bar.menus = {"Apple", "Finder"};
    bar.menusEnd = 94;
    bar.holdsStatusItems = true;
    auto placed = [](std::string label, Rect frame, bool onScreen, bool own) {
        PlacedItem result;
        result.label = std::move(label);
        result.frame = frame;
        result.onScreen = onScreen;
        result.own = own;
        return result;
    };
    const PlacedItem toggle = placed("chevron.down", Rect(600, 4, 24, 24), true, true);
    // Ends at 624 + 30 = 654, well short of the bar's 1000, hence the "..." after it. It is not
    // this application's own, so it is put in brackets and the toggle in braces.
    const PlacedItem wifi = placed("Wi-Fi", Rect(624, 4, 30, 24), true, false);
    // Its right edge is at -30 + 30 = 0, just off the display. The line break in the label must
    // turn into a space, or the display would take two lines.
    const PlacedItem gone = placed("Two\nlines", Rect(-30, 4, 30, 24), false, false);
    bar.items = {toggle, wifi};
    bar.offScreen = {gone};
    EXPECT_EQ(MenuBarRenderer::renderLine(bar),
              "Display 1 \"Laptop\" 1000x700 at (0,0): Apple Finder ... (camera housing) "
              "{chevron.down} [Wi-Fi] ... || off screen: [Two lines]");
}

}  // namespace
}  // namespace quorvane::sim::test
