// One reading of the menu bar: 40 applications with 4 extras each, every application answering
// Accessibility requests after a small real delay. Reports the wall time against two bounds of
// what eight probes at once allow, and the CPU time the reading costs per item:
// - bound_ms: for each batch of eight applications in starting order, the time of its slowest
//   one; a pool that starts the next probe as soon as one ends can beat it.
// - lower_bound_ms: the larger of the slowest application's time and the sum of all
//   applications' times divided by eight; no schedule of eight probes can beat it.
//
// BM_TimedWaitsAlone makes only the real timed waits of such a reading, one per request, on eight
// threads: the CPU time they cost on this machine is a floor under the reading's.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Clock.h"
#include "base/RunLoop.h"
#include "base/Task.h"
#include "base/TaskHandle.h"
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
constexpr auto probes = static_cast<std::size_t>(NativeMenuReader::concurrentProbes);

// How long application `index` takes to answer each request.
double responseDelay(int index) {
    return 0.0002 * (1 + index % 7);
}

std::int32_t processIdentifier(int index) {
    return 1000 + index;
}

// Notes, per application, when its probe began (it first asks for the application's element),
// when its last request ended, and how many requests it made. A probe runs on one thread from
// start to end, so the thread knows whose requests it makes.
class TimedAccessibility : public test::ForwardingAccessibility {
  public:
    using ForwardingAccessibility::ForwardingAccessibility;

    struct Span {
        SteadyPoint first;
        SteadyPoint last;
        int requests = 0;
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
        note(0);
        return ForwardingAccessibility::createApplication(pid);
    }
    platform::AXResult copyAttributeValue(const platform::AXElement& element,
                                          std::string_view attribute) override {
        auto result = ForwardingAccessibility::copyAttributeValue(element, attribute);
        note(1);
        return result;
    }
    std::expected<std::vector<platform::AXResult>, platform::AXError> copyMultipleAttributeValues(
        const platform::AXElement& element, std::span<const std::string_view> names) override {
        auto result = ForwardingAccessibility::copyMultipleAttributeValues(element, names);
        note(1);
        return result;
    }

  private:
    void note(int requests) {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(mutex_);
        auto [span, added] = spans_.try_emplace(current, Span{now, now});
        span->second.last = now;
        span->second.requests += requests;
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
        applications.push_back({{"pid", processIdentifier(i)},
                                {"name", "App" + std::to_string(i)},
                                {"bundleIdentifier", "com.example.app" + std::to_string(i)},
                                {"responseDelay", responseDelay(i)},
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

// The simulated desktop on real time, read through a TimedAccessibility.
class Reading {
  public:
    Reading()
        : desktop_(loop_, sim::Scenario::parse(scenario()), options()),
          accessibility_(desktop_.accessibility()),
          platform_(platform(desktop_.platform(), accessibility_)),
          toggle_(platform_.statusBar.statusItem(28)),
          boundary_(platform_.statusBar.statusItem(20)) {
        toggle_->setAutosaveName("Toggle");
        boundary_->setAutosaveName("Boundary");
        loop_.runUntilIdle();
        std::vector<Rect> screens;
        for (const auto& screen : platform_.screens.screens()) {
            screens.push_back(screen.frame);
        }
        anchors_ = NativeMenuAnchors::fromWindowFrames(
            boundary_->button()->window()->frame(), toggle_->button()->window()->frame(), screens);
        items_ = std::make_unique<NativeMenuItems>(loop_, platform_);
    }

    TimedAccessibility& accessibility() { return accessibility_; }

    // Reads the menu bar once, to the end.
    std::optional<NativeMenuSnapshot> read() {
        accessibility_.reset();
        std::optional<NativeMenuSnapshot> snapshot;
        auto handle = startTask(loop_, readInto(*items_, anchors_, &snapshot));
        loop_.runUntil([&] { return handle.isFinished(); });
        return snapshot;
    }

  private:
    static sim::Desktop::Options options() {
        sim::Desktop::Options options;
        options.processIdentifier = 4242;
        return options;
    }
    static platform::Platform platform(const platform::Platform& services,
                                       platform::Accessibility& accessibility) {
        return {accessibility,        services.inputEvents,   services.workspace,
                services.screens,     services.statusBar,     services.systemInfo,
                services.graphics,    services.preferences,   services.userDefaults,
                services.bookmarks,   services.files,         services.openPanel,
                services.application, services.userInterface, services.eventMonitors,
                services.processes,   services.bundles,       services.launcher,
                services.loginItems, services.updater};
    }

    RealClock clock_;
    RunLoop loop_{clock_};
    sim::Desktop desktop_;
    TimedAccessibility accessibility_;
    platform::Platform platform_;
    std::shared_ptr<platform::StatusItem> toggle_;
    std::shared_ptr<platform::StatusItem> boundary_;
    NativeMenuAnchors anchors_;
    std::unique_ptr<NativeMenuItems> items_;
};

double processCpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// The bounds of one reading, from its applications' spans.
struct Bounds {
    double batches = 0;
    double lower = 0;
};

Bounds boundsOf(const std::map<std::int32_t, TimedAccessibility::Span>& spans) {
    // Applications in the order they started, in batches of eight probes: each batch takes as
    // long as its slowest application.
    std::vector<TimedAccessibility::Span> ordered;
    for (const auto& [pid, span] : spans) {
        ordered.push_back(span);
    }
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    auto length = [](const TimedAccessibility::Span& span) {
        return std::chrono::duration<double>(span.last - span.first).count();
    };
    Bounds bounds;
    for (std::size_t batch = 0; batch < ordered.size(); batch += probes) {
        double slowest = 0;
        for (std::size_t i = batch; i < std::min(batch + probes, ordered.size()); ++i) {
            slowest = std::max(slowest, length(ordered[i]));
        }
        bounds.batches += slowest;
    }
    double slowestApplication = 0;
    double allApplications = 0;
    for (const auto& span : ordered) {
        slowestApplication = std::max(slowestApplication, length(span));
        allApplications += length(span);
    }
    bounds.lower = std::max(slowestApplication, allApplications / static_cast<double>(probes));
    return bounds;
}

void BM_ReadFortyApplications(benchmark::State& state) {
    Reading reading;
    double wall = 0;
    double bound = 0;
    double lowerBound = 0;
    double cpu = 0;
    std::size_t itemCount = 0;
    std::size_t requestCount = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const double cpuStarted = processCpuSeconds();
        const auto snapshot = reading.read();
        cpu += processCpuSeconds() - cpuStarted;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!snapshot || snapshot->incomplete) {
            state.SkipWithError("the reading was incomplete");
            return;
        }
        itemCount += snapshot->items.size();
        const auto spans = reading.accessibility().spans();
        for (const auto& [pid, span] : spans) {
            requestCount += static_cast<std::size_t>(span.requests);
        }
        const Bounds bounds = boundsOf(spans);
        bound += bounds.batches;
        lowerBound += bounds.lower;
    }
    const auto iterations = static_cast<double>(state.iterations());
    const auto items = static_cast<double>(itemCount);
    state.counters["wall_ms"] = 1000 * wall / iterations;
    state.counters["bound_ms"] = 1000 * bound / iterations;
    state.counters["wall_over_bound"] = wall / bound;
    state.counters["lower_bound_ms"] = 1000 * lowerBound / iterations;
    state.counters["wall_over_lower_bound"] = wall / lowerBound;
    state.counters["cpu_us_per_item"] = 1e6 * cpu / items;
    state.counters["requests_per_item"] = static_cast<double>(requestCount) / items;
}

void BM_TimedWaitsAlone(benchmark::State& state) {
    // The requests each application answers in one reading, and the items the reading lists.
    std::vector<std::pair<int, Duration>> requests;
    std::size_t itemsPerReading = 0;
    {
        Reading reading;
        const auto snapshot = reading.read();
        if (!snapshot || snapshot->incomplete) {
            state.SkipWithError("the reading was incomplete");
            return;
        }
        itemsPerReading = snapshot->items.size();
        const auto spans = reading.accessibility().spans();
        for (int i = 0; i < applicationCount; ++i) {
            const auto found = spans.find(processIdentifier(i));
            requests.emplace_back(found == spans.end() ? 0 : found->second.requests,
                                  seconds(responseDelay(i)));
        }
    }
    double cpu = 0;
    for (auto _ : state) {
        const double cpuStarted = processCpuSeconds();
        std::atomic<std::size_t> next = 0;
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < probes; ++t) {
            threads.emplace_back([&] {
                for (std::size_t app; (app = next++) < requests.size();) {
                    for (int r = 0; r < requests[app].first; ++r) {
                        std::this_thread::sleep_for(requests[app].second);
                    }
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        cpu += processCpuSeconds() - cpuStarted;
    }
    const auto items = static_cast<double>(itemsPerReading * state.iterations());
    state.counters["cpu_us_per_item"] = 1e6 * cpu / items;
}

BENCHMARK(BM_ReadFortyApplications)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TimedWaitsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quorvane
