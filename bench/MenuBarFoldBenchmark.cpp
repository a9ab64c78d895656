// Folding and unfolding the laptop's menu bar: shelf mode begun (the settling wait, one reading
// of the menu bar, the fold) and the editor's unfold, each laid out by the simulated system.
//
// On virtual time the iteration's CPU time is what the work itself costs, and `virtual_ms`
// the time the application waits in it; on real time `wall_ms` is one fold and unfold as a
// user would wait for it.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "base/Clock.h"
#include "base/RunLoop.h"
#include "base/StringTable.h"
#include "menubar/MenuBarController.h"
#include "menubar/RecordingShelf.h"
#include "sim/Desktop.h"
#include "sim/scenario/Scenario.h"

namespace quorvane {
namespace {

// The laptop with the toggle right of Fantastical and the boundary left of Docker.
sim::Scenario laptop() {
    std::ifstream in(std::filesystem::path(QUORVANE_RESOURCE_DIR) / "scenarios/laptop.json");
    std::stringstream contents;
    contents << in.rdbuf();
    auto scenario = nlohmann::json::parse(contents.str());
    scenario["positions"]["status:com.quorvane.Quorvane::Toggle"] = 125;
    scenario["positions"]["status:com.quorvane.Quorvane::Segment-0"] = 184.5;
    scenario["positions"]["status:com.quorvane.Quorvane::Boundary"] = 185;
    return sim::Scenario::parse(scenario.dump());
}

struct Application {
    Application(RunLoop& loop, const StringTable& strings)
        : desktop(loop, laptop()), platform(desktop.platform()) {
        auto stand = std::make_unique<test::RecordingShelf>(loop, platform);
        shelf = stand.get();
        controller = MenuBarController::create({loop, platform, strings}, std::move(stand));
    }
    ~Application() { controller.reset(); }

    sim::Desktop desktop;
    platform::Platform platform;
    test::RecordingShelf* shelf = nullptr;
    std::shared_ptr<MenuBarController> controller;
};

// One fold and unfold; answers false when the fold did not happen.
bool foldAndUnfold(RunLoop& loop, MenuBarController& controller) {
    controller.beginUsingShelf();
    if (!loop.runUntil([&] { return controller.folded().get(); })) {
        return false;
    }
    controller.setArranging(true);
    controller.setArranging(false);
    loop.runUntilIdle();
    return !controller.folded().get();
}

void FoldAndUnfoldOnVirtualTime(benchmark::State& state) {
    VirtualClock clock;
    RunLoop loop(clock);
    const auto strings =
        StringTable::load(std::filesystem::path(QUORVANE_RESOURCE_DIR) / "strings", {"en"});
    Application application(loop, strings);
    loop.runUntilIdle();
    Duration waited{};
    for (auto _ : state) {
        const TimePoint begun = clock.now();
        if (!foldAndUnfold(loop, *application.controller)) {
            state.SkipWithError("the menu bar did not fold");
            break;
        }
        waited += clock.now() - begun;
    }
    state.counters["virtual_ms"] =
        benchmark::Counter(toSeconds(waited) * 1000 / static_cast<double>(state.iterations()));
}
BENCHMARK(FoldAndUnfoldOnVirtualTime)->Unit(benchmark::kMillisecond);

void FoldAndUnfoldOnRealTime(benchmark::State& state) {
    RealClock clock;
    RunLoop loop(clock);
    const auto strings =
        StringTable::load(std::filesystem::path(QUORVANE_RESOURCE_DIR) / "strings", {"en"});
    Application application(loop, strings);
    loop.runUntilIdle();
    double wall = 0;
    for (auto _ : state) {
        const auto begun = std::chrono::steady_clock::now();
        if (!foldAndUnfold(loop, *application.controller)) {
            state.SkipWithError("the menu bar did not fold");
            break;
        }
        wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun)
                    .count();
    }
    state.counters["wall_ms"] = benchmark::Counter(wall / static_cast<double>(state.iterations()));
}
BENCHMARK(FoldAndUnfoldOnRealTime)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace
}  // namespace quorvane
