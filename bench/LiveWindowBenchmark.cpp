// `quorvane --live` end to end, as separate processes: an Xvfb of its own with the program's
// window on it (support/LiveWindowRun.h), clicked with XTest and read back with XGetImage.
// ClickToPicture: from a real click on the toggle to the window's pixels showing the shelf
// panel open or closed again, which includes the X round trip both ways, the simulated
// desktop's work and the redraw. IdleWindow: what the program costs while nothing happens,
// its CPU time and wake-ups per second, read from /proc.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/LiveWindowRun.h"
#include "support/ProcessUsage.h"

namespace quorvane::bench {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// laptop.json: its display's width and its toggle, in points.
constexpr double displayWidth = 1728;
constexpr double toggleX = 1302;
constexpr double toggleY = 12;
// The shelf panel opens centred under the toggle (340x64 at (1132,40) with the sample's seven
// hidden extras). The area leaves the menu bar out: the toggle's own picture there may change
// with the press alone.
constexpr double areaWidth = 400;
constexpr double areaTop = 30;
constexpr double areaHeight = 120;

constexpr milliseconds pictureLimit(5000);
// Between clicks, outside the timing, the picture holds still this long, so that each click
// starts from a finished one.
constexpr milliseconds settled(100);
constexpr milliseconds settleLimit(10000);
constexpr std::string_view shelfPanel = "id Quorvane.hiddenItemsPanel";

std::unique_ptr<LiveWindowRun> startRun(benchmark::State& state) {
    try {
        return std::make_unique<LiveWindowRun>(QUORVANE_PROGRAM, QUORVANE_LAPTOP_SCENARIO);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return nullptr;
    }
}

// The area under the toggle, in the window's pixels (the window is scaled to fit the screen).
LiveWindowRun::Area panelArea(const LiveWindowRun& run) {
    const double scale = run.windowWidth() / displayWidth;
    return {static_cast<int>((toggleX - areaWidth / 2) * scale), static_cast<int>(areaTop * scale),
            static_cast<int>(areaWidth * scale), static_cast<int>(areaHeight * scale)};
}

void pointAtToggle(LiveWindowRun& run) {
    const double scale = run.windowWidth() / displayWidth;
    run.movePointer(static_cast<int>(toggleX * scale), static_cast<int>(toggleY * scale));
}

double millisecondsOf(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Per iteration: one click, timed to the first look at the pixels that differs; then, outside
// the timing, a wait until the picture holds still. The clicks take turns opening and closing
// the shelf.
void clickToPicture(benchmark::State& state, LiveWindowRun& run) {
    const LiveWindowRun::Area area = panelArea(run);
    pointAtToggle(run);
    run.waitForStill(area, settled, settleLimit);
    double opening = 0;
    double closing = 0;
    double slowest = 0;
    long long clicks = 0;
    for (auto _ : state) {
        const std::vector<char> before = run.pixels(area);
        const auto start = Clock::now();
        run.click();
        if (!run.waitForChange(area, before, pictureLimit)) {
            run.checkRunning();
            state.SkipWithError("a click on the toggle changed nothing under it within 5 s");
            break;
        }
        const double elapsed = millisecondsOf(Clock::now() - start);
        state.SetIterationTime(elapsed / 1000);
        (clicks % 2 == 0 ? opening : closing) += elapsed;
        slowest = std::max(slowest, elapsed);
        ++clicks;
        run.waitForStill(area, settled, settleLimit);
    }
    if (state.error_occurred()) {
        return;
    }
    // What changed was the shelf: open after an odd number of clicks.
    const bool open = clicks % 2 == 1;
    run.waitForTranscript(
        [&](const std::string& transcript) {
            return (transcript.find(shelfPanel) != std::string::npos) == open;
        },
        open ? "the shelf panel after the last click" : "the shelf closed by the last click",
        pictureLimit);
    state.counters["open_ms"] = opening / static_cast<double>(std::max((clicks + 1) / 2, 1LL));
    state.counters["close_ms"] = closing / static_cast<double>(std::max(clicks / 2, 1LL));
    state.counters["slowest_ms"] = slowest;
}

void BM_ClickToPicture(benchmark::State& state) {
    const std::unique_ptr<LiveWindowRun> run = startRun(state);
    if (!run) {
        return;
    }
    try {
        clickToPicture(state, *run);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
BENCHMARK(BM_ClickToPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

// Per iteration a fixed wall interval with nothing happening: no input, no change on screen.
// The counters are per second of all the intervals together, from the readings before the first
// and after the last, so that /proc/PID/stat's 10 ms ticks blur the sum once only.
void idleWindow(benchmark::State& state, LiveWindowRun& run) {
    constexpr milliseconds interval(2000);
    run.waitForStill(panelArea(run), milliseconds(500), settleLimit);
    const ProcessUsage first = ProcessUsage::ofTree(run.programPid());
    const auto start = Clock::now();
    for (auto _ : state) {
        const auto intervalStart = Clock::now();
        std::this_thread::sleep_for(interval);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - intervalStart).count());
        run.checkRunning();  // a program that has ended would look idle
    }
    const ProcessUsage last = ProcessUsage::ofTree(run.programPid());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["cpu_ms_per_s"] = (last.cpuSeconds - first.cpuSeconds) * 1000 / seconds;
    state.counters["run_ms_per_s"] = (last.runSeconds - first.runSeconds) * 1000 / seconds;
    state.counters["wakeups_per_s"] =
        static_cast<double>(last.contextSwitches - first.contextSwitches) / seconds;
    state.counters["threads"] = last.threads;
    state.counters["processes"] = last.processes;
}

void BM_IdleWindow(benchmark::State& state) {
    const std::unique_ptr<LiveWindowRun> run = startRun(state);
    if (!run) {
        return;
    }
    try {
        idleWindow(state, *run);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
BENCHMARK(BM_IdleWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace quorvane::bench
