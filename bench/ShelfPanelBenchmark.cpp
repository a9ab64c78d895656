// The shelf's two interfaces on the simulated desktop, on virtual time (so the CPU time is the
// work's own cost):
// - ClickToPanel: a click on the toggle, whose action presents the panel with 25 hidden
//   extras, until the panel is on screen; then Escape closes it again.
// - ClickToShelf: the same through the application: a click on the toggle reaches the menu bar
//   controller, whose shelf lists the 25 hidden extras of its last reading (27.0.0, the
//   position table readable) and presents the panel.
// - MirrorMenu: one walk of an extra's menu of 180 items, built into a menu of this application
//   and popped up; then the menu is dismissed.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/RunLoop.h"
#include "base/StringTable.h"
#include "base/Task.h"
#include "base/TaskHandle.h"
#include "layout/MenuBarPositionTable.h"
#include "menubar/MenuBarController.h"
#include "shelf/HiddenItemsPanel.h"
#include "shelf/HiddenItemsShelf.h"
#include "shelf/ShelfActionMenu.h"
#include "sim/Desktop.h"
#include "sim/input/Keyboard.h"
#include "sim/scenario/Scenario.h"
#include "support/LaunchedApplication.h"
#include "support/RememberedTableAccess.h"

namespace quorvane {
namespace {

// Shared by desktopWithMenu and hiddenItems, so that the items handed to the panel name a process
// the scenario really declares.
constexpr std::int32_t toolsPid = 320;

// One display; "Tools" with a wide extra right of the toggle and an extra whose menu holds
// `menuItems` commands.
sim::Scenario desktopWithMenu(int menuItems) {
    // Made as an explicit array, so that zero commands would still serialise as an empty list and
    // not as null.
    auto menu = nlohmann::json::array();
    for (int i = 0; i < menuItems; ++i) {
        menu.push_back({{"title", "Command " + std::to_string(i)}});
    }
    // nlohmann reads a braced list as an object only when each element is a pair starting with a
    // string. So {"frame", {0, 0, 1728, 1117}} is a key with an array of four numbers, and {"",
    // "Finder"} stays an array of two strings. Adding or dropping one pair of braces changes the
    // shape without a compile error.
    nlohmann::json scenario = {
        {"screens", {{{"name", "Built-in"}, {"frame", {0, 0, 1728, 1117}}, {"menuBarHeight", 24}}}},
        {"applications",
         {{{"pid", 310}, {"name", "Finder"}, {"frontmost", true}, {"menus", {"", "Finder"}}},
          {{"pid", toolsPid},
           {"name", "Tools"},
           {"bundleIdentifier", "com.example.tools"},
           {"extras",
            {{{"identifier", "wide"}, {"title", "Wide"}, {"width", 700}},
             {{"identifier", "menu"}, {"title", "Menu"}, {"menu", menu}}}}}}},
    };
    return sim::Scenario::parse(scenario.dump());
}

// A desktop with a bare status item instead of the application. The members are built in the order
// of their declaration: the loop takes the clock, the desktop takes the loop, and the platform
// comes from the desktop, so reordering the fields would hand out unconstructed objects.
struct Fixture {
    explicit Fixture(int menuItems)
        : loop(clock),
          strings(
              StringTable::load(std::filesystem::path(QUORVANE_RESOURCE_DIR) / "strings", {"en"})),
          desktop(std::make_unique<sim::Desktop>(loop, desktopWithMenu(menuItems))),
          platform(desktop->platform()) {
        toggle = platform.statusBar.statusItem(platform::squareStatusItemLength);
        // ClickToPanel finds the item by this name when it clicks.
        toggle->setAutosaveName("Toggle");
        // Finishes the work that creating the item has queued, so that none of it is counted in
        // the first iteration.
        loop.runUntilIdle();
    }
    ~Fixture() {
        // The panel and the toggle were made from the desktop's platform, so they are let go while
        // the desktop still exists.
        panel.reset();
        toggle.reset();
        desktop.reset();
    }

    VirtualClock clock;
    RunLoop loop;
    StringTable strings;
    std::unique_ptr<sim::Desktop> desktop;
    platform::Platform platform;
    std::shared_ptr<platform::StatusItem> toggle;
    // Null until ClickToPanel creates one; MirrorMenu leaves it null, and resetting it is then a
    // no-op.
    std::shared_ptr<HiddenItemsPanel> panel;
};

std::vector<NativeMenuItem> hiddenItems(int count) {
    std::vector<NativeMenuItem> items;
    for (int i = 0; i < count; ++i) {
        NativeMenuItem item;
        item.id = "item-" + std::to_string(i);
        item.processID = toolsPid;
        item.bundleIdentifier = "com.example.tools";
        item.appName = "Tools";
        // Ids are unique but titles repeat after 20: of 25 items, "item-20" to "item-24" carry the
        // titles "Item 0" to "Item 4" again.
        item.title = "Item " + std::to_string(i % 20);
        item.section = NativeMenuSection::hidden;
        items.push_back(std::move(item));
    }
    return items;
}

void ClickToPanel(benchmark::State& state) {
    Fixture fixture(1);
    fixture.panel = HiddenItemsPanel::create({fixture.platform, fixture.strings});
    const auto items = hiddenItems(25);
    // The action captures the fixture and the items by reference. Clicks come only from the loop
    // below, while both are alive.
    fixture.toggle->button()->setAction([&](platform::StatusBarButton&) {
        fixture.panel->present(items, ShelfLoading::finished, std::nullopt, fixture.toggle, {}, {});
    });
    // Looked up once, outside the loop, so that parsing the combination is not timed.
    const auto escape = *sim::Keyboard::combination("escape");
    for (auto _ : state) {
        fixture.desktop->user().click("Toggle");
        fixture.loop.runUntilIdle();
        // SkipWithError does not leave a range-based loop by itself, hence the break. Without this
        // check a click that opened nothing would be reported as a very fast one.
        if (!fixture.panel->isVisible()) {
            state.SkipWithError("the panel did not open");
            break;
        }
        state.PauseTiming();
        // Closes the panel off the clock and drains the loop, so that the next iteration's click
        // again starts from a closed panel.
        fixture.desktop->user().typeKey(escape);
        fixture.loop.runUntilIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(ClickToPanel)->Unit(benchmark::kMicrosecond);

// 27.0.0 with the clock, and `count` applications with one extra each, all left of the
// boundary in the position table.
sim::Scenario desktopWithHiddenExtras(int count) {
    nlohmann::json applications = nlohmann::json::array(
        {{{"pid", 310}, {"name", "Finder"}, {"frontmost", true}, {"menus", {"", "Finder"}}},
         {{"pid", 320},
          {"name", "Control Center"},
          {"bundleIdentifier", "com.apple.controlcenter"},
          {"extras",
           {{{"identifier", "com.apple.menuextra.clock"},
             {"title", "Wed 9:41"},
             {"width", 90},
             {"key", "module:clock"},
             {"fixed", true}}}}}});
    // Larger numbers lie further left: the clock at 10, the toggle at 100, the boundary at 150.
    // The applications start at 200, so all of them fall on the hidden side.
    nlohmann::json positions = {{"module:clock", 10},
                                {"status:com.quorvane.Quorvane::Toggle", 100},
                                {"status:com.quorvane.Quorvane::Segment-0", 149},
                                {"status:com.quorvane.Quorvane::Boundary", 150}};
    for (int i = 0; i < count; ++i) {
        const std::string bundle = "com.example.app" + std::to_string(i);
        // Process ids start at 400, clear of the 310 and 320 above. For i = 3 this gives pid 403,
        // "com.example.app3" and the title "E3".
        applications.push_back({{"pid", 400 + i},
                                {"name", "App " + std::to_string(i)},
                                {"bundleIdentifier", bundle},
                                {"extras",
                                 {{{"identifier", "extra"},
                                   {"title", "E" + std::to_string(i)},
                                   {"width", 24},
                                   {"popup", {{"width", 200}, {"height", 300}}}}}}});
        // The key is built from the bundle and the identifier "extra" given above; if either
        // changes, the entry no longer matches its extra. With i = 3 the position is 203.
        positions["status:" + bundle + "::extra"] = 200 + i;
    }
    nlohmann::json scenario = {
        {"system", {{"version", "27.0.0"}}},
        {"screens", {{{"name", "Built-in"}, {"frame", {0, 0, 1728, 1117}}, {"menuBarHeight", 24}}}},
        {"applications", applications},
        {"positions", positions},
    };
    return sim::Scenario::parse(scenario.dump());
}

// The application's table, shelf and menu bar controller in shelf mode, after its first
// reading.
struct ApplicationFixture {
    explicit ApplicationFixture(int hiddenExtras)
        : loop(clock),
          strings(
              StringTable::load(std::filesystem::path(QUORVANE_RESOURCE_DIR) / "strings", {"en"})),
          desktop(std::make_unique<sim::Desktop>(loop, desktopWithHiddenExtras(hiddenExtras))),
          platform(desktop->platform()) {
        // Done before the launch, so that the application starts with its table access already
        // remembered.
        if (!test::rememberTableAccess(*desktop, platform.userDefaults)) {
            throw std::logic_error("the scenario has no position table");
        }
        auto application = test::launchApplication(loop, platform, strings);
        // The launch result ends with the constructor. The controller is kept as a shared owner,
        // while the shelf is a plain pointer that this fixture does not own.
        shelf = application.shelf;
        controller = application.controller;
        controller->beginUsingShelf();
        // Preparing goes on in the loop, so the loop runs until the controller reports the end of
        // it; the second run then clears whatever is still queued.
        loop.runUntil([&] { return !controller->isPreparing(); });
        loop.runUntilIdle();
    }
    ~ApplicationFixture() {
        // The items are removed and the loop drained while the controller and the desktop both
        // exist; only then are they released. No null check is needed: if the constructor throws,
        // this destructor does not run.
        controller->removeItems();
        loop.runUntilIdle();
        controller.reset();
        desktop.reset();
    }

    VirtualClock clock;
    RunLoop loop;
    StringTable strings;
    std::unique_ptr<sim::Desktop> desktop;
    platform::Platform platform;
    HiddenItemsShelf* shelf = nullptr;
    std::shared_ptr<MenuBarController> controller;
};

void ClickToShelf(benchmark::State& state) {
    ApplicationFixture fixture(25);
    const auto escape = *sim::Keyboard::combination("escape");
    auto& user = fixture.desktop->user();
    for (auto _ : state) {
        // Settles pending layout before the click needs the toggle's place. It is inside the timed
        // part, so its cost counts.
        fixture.desktop->world().layoutIfNeeded();
        user.click("Toggle");
        fixture.loop.runUntilIdle();
        // The 25 repeats the count given to the fixture, and the two must change together.
        if (!fixture.shelf->isPanelVisible() || fixture.shelf->panel().items().size() != 25) {
            state.SkipWithError("the shelf did not list the 25 hidden extras");
            break;
        }
        state.PauseTiming();
        user.typeKey(escape);
        fixture.loop.runUntilIdle();
        // Past the moment in which a click on the toggle only closes what was just dismissed.
        fixture.clock.advanceBy(seconds(1));
        // Runs what the one-second step made due, still off the clock.
        fixture.loop.runUntilIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(ClickToShelf)->Unit(benchmark::kMicrosecond);

// Holds the menu by value, so that the coroutine's frame keeps it alive while suspended. `out` is
// a reference and has to outlive the task.
Task<void> choose(std::shared_ptr<ShelfActionMenu> menu, platform::AXElement element,
                  std::optional<ShelfActionMenu::Choice>& out) {
    out = co_await menu->choose(element, {900, 1000});
}

void MirrorMenu(benchmark::State& state) {
    Fixture fixture(180);
    auto& ax = fixture.desktop->accessibility();
    // The extra is found by the identifier "menu" from desktopWithMenu. These lookups stand before
    // the loop, so only the walk itself is timed.
    const auto extra = ax.element(
        fixture.desktop->world().elementOf(fixture.desktop->world().findItem("menu")->id));
    const auto children = ax.copyAttributeValue(extra, "AXChildren");
    // The menu is the extra's first child; at(0) throws if the list is empty.
    const auto menuElement = platform::valueAs<std::vector<platform::AXElement>>(*children)->at(0);
    auto& menus = fixture.desktop->windowSystem().server().menus();
    for (auto _ : state) {
        // Declared before the task's handle and therefore destroyed after it, since the task
        // writes here through a reference.
        std::optional<ShelfActionMenu::Choice> choice;
        auto walk =
            ShelfActionMenu::create({ax, fixture.platform.userInterface, fixture.loop.clock()});
        TaskHandle handle = startTask(fixture.loop, choose(walk, menuElement, choice));
        fixture.loop.runUntilIdle();
        // By the time the loop is idle the walk is over and the task waits in its co_await for a
        // choice, with the menu still up.
        if (!menus.isTracking()) {
            state.SkipWithError("the menu was not mirrored");
            break;
        }
        state.PauseTiming();
        // Ends the tracking, and the drained loop lets the waiting task go on before this
        // iteration's locals are destroyed.
        menus.dismiss();
        fixture.loop.runUntilIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(MirrorMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvane
