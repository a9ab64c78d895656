// The layout editor window on the simulated desktop with 60 extras (27.0.0), on virtual time, so
// that the CPU time is the editor's own work:
// - Update: one pending move recorded in the model, the editor brought up to date (tiles
//   reused, the tree kept) and the window laid out again.
// - DragFrame: one frame of a drag under way: the pointer moves a few points and the drag
//   surface's 1/60 s timer fires (hit test, drop destination, insertion line and label).

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "app/ApplicationMain.h"
#include "base/Clock.h"
#include "base/RunLoop.h"
#include "base/StringTable.h"
#include "editor/LayoutEditorModel.h"
#include "sim/Desktop.h"
#include "sim/DesktopUser.h"
#include "sim/scenario/Scenario.h"
#include "support/RememberedTableAccess.h"

namespace quorvane {
namespace {

constexpr int extraCount = 60;

// One application per extra; the first half left of the boundary, the rest right of the toggle.
sim::Scenario desktopWithExtras() {
    auto applications = nlohmann::json::array(
        {{{"pid", 310}, {"name", "Finder"}, {"frontmost", true}, {"menus", {"", "Finder"}}}});
    nlohmann::json positions = nlohmann::json::object();
    double weight = 10000;
    for (int i = 0; i < extraCount; ++i) {
        const std::string name = "Extra" + std::to_string(i);
        applications.push_back(
            {{"pid", 500 + i},
             {"name", name},
             {"bundleIdentifier", "com.example." + name},
             {"extras", {{{"identifier", "item"}, {"title", name}, {"width", 22}}}}});
        if (i == extraCount / 2) {
            positions["status:com.quorvane.Quorvane::Boundary"] = weight--;
            positions["status:com.quorvane.Quorvane::Segment-0"] = weight--;
            positions["status:com.quorvane.Quorvane::Segment-1"] = weight--;
            positions["status:com.quorvane.Quorvane::Toggle"] = weight--;
        }
        positions["status:com.example." + name + "::item"] = weight--;
    }
    nlohmann::json scenario = {
        {"system", {{"version", "27.0.0"}}},
        {"screens", {{{"name", "Main"}, {"frame", {0, 0, 3000, 1200}}}}},
        {"applications", applications},
        {"positions", positions},
    };
    return sim::Scenario::parse(scenario.dump());
}

struct Fixture {
    Fixture()
        : loop(clock),
          strings(
              StringTable::load(std::filesystem::path(QUORVANE_RESOURCE_DIR) / "strings", {"en"})),
          desktop(std::make_unique<sim::Desktop>(loop, desktopWithExtras())),
          platform(desktop->platform()) {
        test::rememberTableAccess(*desktop, platform.userDefaults);
        // The first launch, which opens the editor.
        application = installApplication({loop, platform, strings});
        platform.application.run();
        loop.runUntil([&] {
            return !model().loading().get() && model().observedItems().get().size() >= extraCount;
        });
        loop.runUntilIdle();
        if (model().observedItems().get().size() < extraCount) {
            throw std::runtime_error("the editor did not read every extra");
        }
    }
    ~Fixture() {
        application->applicationWillTerminate();
        loop.runUntilIdle();
        application.reset();
        desktop.reset();
    }

    LayoutEditorModel& model() { return *application->editor(); }
    platform::Window& window() { return *application->editorWindow(); }
    sim::DesktopUser& user() { return desktop->user(); }
    // The tile of the extra with that title.
    std::string tile(const std::string& title) {
        for (const auto& item : model().observedItems().get()) {
            if (item.title == title) {
                return "Quorvane.item." + item.id;
            }
        }
        throw std::runtime_error("no extra " + title);
    }

    VirtualClock clock;
    RunLoop loop;
    StringTable strings;
    std::unique_ptr<sim::Desktop> desktop;
    platform::Platform platform;
    std::shared_ptr<AppDelegate> application;
};

void BM_EditorUpdate(benchmark::State& state) {
    Fixture fixture;
    const auto& items = fixture.model().observedItems().get();
    const std::string moved = items.front().id;
    bool hidden = false;
    for (auto _ : state) {
        hidden = !hidden;
        fixture.model().move(moved,
                             hidden ? NativeMenuSection::hidden : NativeMenuSection::visible);
        fixture.loop.runUntilIdle();
        fixture.window().contentView()->layoutSubtreeIfNeeded();
    }
    state.counters["tiles"] = static_cast<double>(items.size());
}
BENCHMARK(BM_EditorUpdate)->Unit(benchmark::kMicrosecond);

void BM_DragFrame(benchmark::State& state) {
    Fixture fixture;
    sim::DesktopUser& user = fixture.user();
    user.press(fixture.tile("Extra40"));
    const Point start = user.locate(fixture.tile("Extra45"));
    user.move(start, {.steps = 4});
    // Back and forth over the tiles of a row, each frame a few points on.
    double offset = 0;
    double step = 3;
    for (auto _ : state) {
        if (offset > 180 || offset < 0) {
            step = -step;
        }
        offset += step;
        user.move(Point{start.x + offset, start.y},
                  {.steps = 1, .duration = sim::DesktopUser::stepDuration});
    }
    user.release();
}
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvane
