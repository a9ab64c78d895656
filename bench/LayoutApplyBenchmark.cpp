// One table-mode apply of a precise move on the laptop's menu bar (27.0.0, its 24 extras and the
// application's own items): the editor model reads the unfolded menu bar, plans the move with the
// order planner, writes the position table, lets the simulated system lay the bar out again and
// verifies the result. Each iteration moves Zoom between the hidden section (before Rectangle)
// and the visible one (before Spotlight), so every iteration is the same kind of apply.
//
// On virtual time the iteration's CPU time is the work's own cost and `virtual_ms` the time the
// apply waits for the system; `share_working` is the work's share of the two. On real time,
// `wall_ms` is one apply as a user would wait for it and `share_working` the process CPU time's
// share of it.

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/Clock.h"
#include "base/RunLoop.h"
#include "base/StringTable.h"
#include "editor/LayoutEditorModel.h"
#include "layout/MenuBarPositionTable.h"
#include "menubar/MenuBarController.h"
#include "shelf/HiddenItemsShelf.h"
#include "sim/Desktop.h"
#include "sim/scenario/Scenario.h"
#include "support/LaunchedApplication.h"
#include "support/RememberedTableAccess.h"
#include "visibility/LegacySwitchRecovery.h"

namespace quorvane {
namespace {

double processCpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// The application with its editor open on the laptop, the position table allowed.
struct OpenEditor {
    explicit OpenEditor(RunLoop& runLoop)
        : loop(runLoop),
          strings(
              StringTable::load(std::filesystem::path(QUORVANE_RESOURCE_DIR) / "strings", {"en"})),
          desktop(loop, sim::Scenario::load(std::filesystem::path(QUORVANE_RESOURCE_DIR) /
                                            "scenarios/laptop.json")),
          platform(desktop.platform()) {
        if (!test::rememberTableAccess(desktop, platform.userDefaults)) {
            throw std::logic_error("the scenario has no position table");
        }
        auto application = test::launchApplication(loop, platform, strings);
        controller = application.controller;
        model = std::make_unique<LayoutEditorModel>(
            LayoutEditorModel::Services{loop, platform, strings}, controller, *application.shelf,
            LegacySwitchRecovery::make(loop, platform, strings));
        controller->setArranging(true);
        model->setActive(true);
        model->refresh(LayoutEditorModel::MessageReset::clear,
                       LayoutEditorModel::RecoveryRetry::no);
        settle();
    }
    ~OpenEditor() {
        model.reset();
        controller->removeItems();
        loop.runUntilIdle();
        controller.reset();
    }

    void settle() {
        loop.runUntil([&] { return !model->hasWork(); });
        loop.runUntilIdle();
    }

    // The read item of that application, if any.
    std::optional<std::string> itemOf(std::string_view bundle) {
        for (const auto& item : model->observedItems().get()) {
            if (item.bundleIdentifier == bundle) {
                return item.id;
            }
        }
        return std::nullopt;
    }

    // Stages the next precise move of Zoom; false when the reading lacks an item.
    bool stageMove(int iteration) {
        const auto zoom = itemOf("us.zoom.xos");
        const bool toVisible = iteration % 2 == 0;
        const auto before = itemOf(toVisible ? "com.apple.Spotlight" : "com.knollsoft.Rectangle");
        if (!zoom || !before) {
            return false;
        }
        model->move(*zoom, toVisible ? NativeMenuSection::visible : NativeMenuSection::hidden,
                    before);
        return true;
    }

    // Applies the staged move; answers whether the menu bar confirmed it.
    bool apply() {
        std::optional<bool> confirmed;
        model->applyChanges(platform::WindowRef{1}, [&](bool ok) { confirmed = ok; });
        loop.runUntil([&] { return !model->moving().get(); });
        return confirmed.value_or(false);
    }

    RunLoop& loop;
    StringTable strings;
    sim::Desktop desktop;
    platform::Platform platform;
    std::shared_ptr<MenuBarController> controller;
    std::unique_ptr<LayoutEditorModel> model;
};

// Per iteration, the seconds one apply takes on the loop's clock (virtual or real) and the
// process CPU seconds it costs.
struct ApplyTimes {
    double clockSeconds = 0;
    double cpuSeconds = 0;
};

// Applies one staged move per iteration; the timing covers the apply alone. Answers the means.
ApplyTimes applyEachIteration(benchmark::State& state, OpenEditor& editor) {
    Clock& clock = editor.loop.clock();
    ApplyTimes total;
    int iteration = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool staged = editor.stageMove(iteration++);
        state.ResumeTiming();
        const double cpuStarted = processCpuSeconds();
        const TimePoint begun = clock.now();
        if (!staged || !editor.apply()) {
            state.SkipWithError("the move was not staged or not confirmed");
            break;
        }
        total.clockSeconds += toSeconds(clock.now() - begun);
        total.cpuSeconds += processCpuSeconds() - cpuStarted;
        state.PauseTiming();
        editor.settle();
        state.ResumeTiming();
    }
    const auto iterations =
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    return {total.clockSeconds / iterations, total.cpuSeconds / iterations};
}

void PreciseMoveOnVirtualTime(benchmark::State& state) {
    VirtualClock clock;
    RunLoop loop(clock);
    OpenEditor editor(loop);
    const ApplyTimes times = applyEachIteration(state, editor);
    // On virtual time the clock moves only while the apply waits for the system.
    state.counters["virtual_ms"] = benchmark::Counter(times.clockSeconds * 1000);
    state.counters["share_working"] =
        benchmark::Counter(times.cpuSeconds / (times.cpuSeconds + times.clockSeconds));
}
BENCHMARK(PreciseMoveOnVirtualTime)->Unit(benchmark::kMillisecond);

void PreciseMoveOnRealTime(benchmark::State& state) {
    RealClock clock;
    RunLoop loop(clock);
    OpenEditor editor(loop);
    const ApplyTimes times = applyEachIteration(state, editor);
    state.counters["wall_ms"] = benchmark::Counter(times.clockSeconds * 1000);
    state.counters["share_working"] =
        benchmark::Counter(times.clockSeconds > 0 ? times.cpuSeconds / times.clockSeconds : 0);
}
BENCHMARK(PreciseMoveOnRealTime)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

}  // namespace
}  // namespace quorvane
