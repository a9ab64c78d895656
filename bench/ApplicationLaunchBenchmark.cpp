// A later launch on the laptop sample, from the process entry's delegate installed to the hidden
// section folded away: the launch sequence, the shelf mode's settling wait, one reading of the
// menu bar and the fold. On virtual time, so that the CPU time is the launch's own work; the
// virtual seconds it takes are reported beside it, and the CPU time is the whole process's (the
// reading runs on background threads). The desktop is built outside the timing.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/AppDelegate.h"
#include "app/ApplicationMain.h"
#include "base/Clock.h"
#include "base/PropertyList.h"
#include "base/RunLoop.h"
#include "base/StringTable.h"
#include "sim/Desktop.h"
#include "sim/scenario/Scenario.h"
#include "support/RememberedTableAccess.h"

namespace quorvane {
namespace {

void LaunchToFolded(benchmark::State& state) {
    const auto scenario =
        sim::Scenario::load(std::filesystem::path(QUORVANE_RESOURCE_DIR) / "scenarios/laptop.json");
    const StringTable strings =
        StringTable::load(std::filesystem::path(QUORVANE_RESOURCE_DIR) / "strings", {"en"});
    double virtualSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        VirtualClock clock;
        RunLoop loop(clock);
        auto desktop = std::make_unique<sim::Desktop>(loop, scenario);
        platform::Platform platform = desktop->platform();
        test::rememberTableAccess(*desktop, platform.userDefaults);
        platform.userDefaults.set("hasShownLayoutEditor", PropertyList(true));
        loop.runUntilIdle();
        const auto start = clock.now();
        state.ResumeTiming();

        auto application = installApplication({loop, platform, strings});
        platform.application.run();
        loop.runUntil([&] { return application->bar()->folded().get(); });

        state.PauseTiming();
        if (!application->bar()->folded().get()) {
            throw std::runtime_error("the launch did not fold the hidden section");
        }
        virtualSeconds = std::chrono::duration<double>(clock.now() - start).count();
        platform.application.terminate();
        loop.runUntilIdle();
        application.reset();
        desktop.reset();
        state.ResumeTiming();
    }
    state.counters["virtual_s"] = virtualSeconds;
}
BENCHMARK(LaunchToFolded)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace quorvane
