// One reading of the menu bar: 40 applications with 4 extras each, every application answering
// Accessibility requests after a small real delay. Reports the wall time against the bound that
// eight probes at once allow (for each batch of eight applications in starting order, the time
// of its slowest one), and the CPU time the reading costs per item.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <mutex>

#include "base/Clock.h"
#include "base/RunLoop.h"
#include "base/Task.h"
#include "items/NativeMenuItems.h"
#include "sim/Desktop.h"
#include "sim/scenario/Scenario.h"
#include "support/ForwardingAccessibility.h"

namespace quorvane {
namespace {

using nlohmann::json;
using SteadyPoint = std::chrono::steady_clock::time_point;

constexpr int applicationCount = 40;
constexpr int extrasPerApplication = 4;

// Notes, per application, when its probe made its first and its last request. A probe runs on
// one thread from start to end, so the thread knows whose requests it makes.
class TimedAccessibility : public test::ForwardingAccessibility {
  public:
    using ForwardingAccessibility::ForwardingAccessibility;

    struct Span {
        SteadyPoint first;
        SteadyPoint last;
    };
    std::map<std::int32_t, Span> spans() {
        std::lock_guard lock(mutex_);
        return spans_;
    }
    void reset() {
        std::lock_guard lock(mutex_);
        spans_.clear();
    }

    platform::AXElement createApplication(std::int32_t pid) override {
        current = pid;
        return ForwardingAccessibility::createApplication(pid);
    }
    platform::AXResult copyAttributeValue(const platform::AXElement& element,
                                          std::string_view attribute) override {
        auto result = ForwardingAccessibility::copyAttributeValue(element, attribute);
        note();
        return result;
    }
    std::expected<std::vector<platform::AXResult>, platform::AXError> copyMultipleAttributeValues(
        const platform::AXElement& element, std::span<const std::string_view> names) override {
        auto result = ForwardingAccessibility::copyMultipleAttributeValues(element, names);
        note();
        return result;
    }

  private:
    void note() {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(mutex_);
        auto [span, added] = spans_.try_emplace(current, Span{now, now});
        span->second.last = now;
    }

    static thread_local std::int32_t current;
    std::mutex mutex_;
    std::map<std::int32_t, Span> spans_;
};

thread_local std::int32_t TimedAccessibility::current = 0;

std::string scenario() {
    json applications = json::array();
    for (int i = 0; i < applicationCount; ++i) {
        json extras = json::array();
        for (int j = 0; j < extrasPerApplication; ++j) {
            extras.push_back({{"title", "Extra " + std::to_string(j)}, {"width", 12}});
        }
        applications.push_back({{"pid", 1000 + i},
                                {"name", "App" + std::to_string(i)},
                                {"bundleIdentifier", "com.example.app" + std::to_string(i)},
                                {"responseDelay", 0.0002 * (1 + i % 7)},
                                {"extras", extras}});
    }
    return json{{"screens", json::array({{{"name", "Display"}, {"frame", {0, 0, 3840, 1600}}}})},
                {"applications", applications},
                {"positions",
                 {{"status:com.quorvane.Quorvane::Toggle", 1},
                  {"status:com.quorvane.Quorvane::Boundary", 2}}}}
        .dump();
}

Task<void> readInto(NativeMenuItems& items, NativeMenuAnchors anchors,
                    std::optional<NativeMenuSnapshot>* result) {
    result->emplace(co_await items.snapshot(anchors, {}));
}

void BM_ReadFortyApplications(benchmark::State& state) {
    RealClock clock;
    RunLoop loop(clock);
    sim::Desktop::Options options;
    options.processIdentifier = 4242;
    sim::Desktop desktop(loop, sim::Scenario::parse(scenario()), options);
    TimedAccessibility accessibility(desktop.accessibility());
    auto services = desktop.platform();
    platform::Platform platform{
        accessibility,         services.inputEvents,   services.workspace,    services.screens,
        services.statusBar,    services.systemInfo,    services.graphics,     services.preferences,
        services.userDefaults, services.bookmarks,     services.files,        services.openPanel,
        services.application,  services.userInterface, services.eventMonitors};
    auto toggle = platform.statusBar.statusItem(28);
    toggle->setAutosaveName("Toggle");
    auto boundary = platform.statusBar.statusItem(20);
    boundary->setAutosaveName("Boundary");
    loop.runUntilIdle();
    std::vector<Rect> screens;
    for (const auto& screen : platform.screens.screens()) {
        screens.push_back(screen.frame);
    }
    const auto anchors = NativeMenuAnchors::fromWindowFrames(
        boundary->button()->window()->frame(), toggle->button()->window()->frame(), screens);
    NativeMenuItems items(loop, platform);

    double wall = 0;
    double bound = 0;
    double cpu = 0;
    std::size_t itemCount = 0;
    for (auto _ : state) {
        accessibility.reset();
        std::optional<NativeMenuSnapshot> snapshot;
        const auto started = std::chrono::steady_clock::now();
        const std::clock_t cpuStarted = std::clock();
        auto handle = startTask(loop, readInto(items, anchors, &snapshot));
        loop.runUntil([&] { return handle.isFinished(); });
        cpu += static_cast<double>(std::clock() - cpuStarted) / CLOCKS_PER_SEC;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!snapshot || snapshot->incomplete) {
            state.SkipWithError("the reading was incomplete");
            return;
        }
        itemCount += snapshot->items.size();

        // Applications in the order they started, in batches of eight: each batch takes as
        // long as its slowest application.
        auto spans = accessibility.spans();
        std::vector<TimedAccessibility::Span> ordered;
        for (const auto& [pid, span] : spans) {
            ordered.push_back(span);
        }
        std::sort(ordered.begin(), ordered.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t batch = 0; batch < ordered.size(); batch += 8) {
            double slowest = 0;
            for (std::size_t i = batch; i < std::min(batch + 8, ordered.size()); ++i) {
                slowest = std::max(
                    slowest,
                    std::chrono::duration<double>(ordered[i].last - ordered[i].first).count());
            }
            bound += slowest;
        }
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["wall_ms"] = 1000 * wall / iterations;
    state.counters["bound_ms"] = 1000 * bound / iterations;
    state.counters["wall_over_bound"] = wall / bound;
    state.counters["cpu_us_per_item"] = 1e6 * cpu / static_cast<double>(itemCount);
}

BENCHMARK(BM_ReadFortyApplications)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quorvane
