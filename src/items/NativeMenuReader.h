#pragma once

// Reads the menu bar extras of other applications through Accessibility, and finds the live
// element behind an item it listed.
//
// Every operation does its Accessibility work on the reader's serial queue, one at a time, and
// the calling task resumes on the main loop with the answer. A reading probes up to eight
// applications at once on a pool of background threads that share nothing, within its time
// limits: 0.08 s for each request, one second for an application (plus 65 ms for each further
// item), four seconds for the whole reading. What runs out of time marks the snapshot incomplete
// instead of failing it.
//
// The records (the element behind each identifier) are read on the queue and replaced on the
// main loop when a reading hands its snapshot over, under one lock. So a reading whose task is
// cancelled at any moment before it resumes fails with CancellationError and leaves the records
// as they were; one that resumes returns its snapshot.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Task.h"
#include "base/ThreadChecker.h"
#include "base/WorkerPool.h"
#include "items/NativeMenuAnchors.h"
#include "items/NativeMenuItem.h"
#include "items/NativeMenuSnapshot.h"
#include "platform/Accessibility.h"

namespace quorvane {

class NativeMenuReader {
  public:
    // Whether a found element must also be what the system-wide hit test finds at its centre.
    enum class HitTest { skip, require };
    // Whether an application's only extra stands for an item that matches nothing else.
    enum class OwnerMatch { refuse, allow };

    // The bundle identifier this application is built with, besides the one it reports.
    static constexpr std::string_view builtInBundleIdentifier = "com.quorvane.Quorvane";
    // The prefix of this application's own accessibility identifiers.
    static constexpr std::string_view ownIdentifierPrefix = "Quorvane.";

    static constexpr Duration messagingTimeout = seconds(0.08);
    static constexpr Duration scanBudget = seconds(4);
    static constexpr Duration applicationBudget = seconds(1);
    static constexpr Duration perLeafBudget = milliseconds(65);
    static constexpr Duration refreshSearchBudget = seconds(1);
    static constexpr Duration targetSearchBudget = seconds(0.45);
    static constexpr int concurrentProbes = 8;
    static constexpr int maximumSearchDepth = 3;  // elements at depth 4 are looked at, not below
    static constexpr std::size_t maximumChildren = 100;

    // `makeIdentifier` gives fresh item identifiers (random UUIDs unless a test wants others).
    NativeMenuReader(RunLoop& loop, platform::Accessibility& accessibility,
                     std::optional<std::string> mainBundleIdentifier,
                     std::function<std::string()> makeIdentifier = {});
    NativeMenuReader(const NativeMenuReader&) = delete;
    NativeMenuReader& operator=(const NativeMenuReader&) = delete;
    ~NativeMenuReader();

    // One reading of the given applications (in the workspace's order). Main thread.
    Task<NativeMenuSnapshot> scan(std::vector<NativeMenuApplication> apps,
                                  NativeMenuAnchors anchors, std::set<std::string> preserving);

    // The remembered item re-read: still found exactly once, still an item, and (with
    // `HitTest::require`) really under its frame's centre. Fails with `NativeMenuError::missing`.
    Task<NativeMenuItem> refresh(std::string id, NativeMenuAnchors anchors, HitTest hitTest);

    // The item's menu element remembered at reading time (hidden and off-display items only).
    Task<std::optional<platform::AXElement>> shelfMenu(std::string id);

    // The element to press for an item shown in the shelf, or none without a unique candidate.
    Task<std::optional<platform::AXElement>> shelfTarget(NativeMenuItem item, OwnerMatch ownerMatch,
                                                         HitTest hitTest);

    // The element's frame (global, top-left origin), or none when it cannot be read.
    Task<std::optional<Rect>> frameOf(platform::AXElement element);
    // Presses the element, giving it `timeout` to answer; the platform's result code.
    Task<platform::AXError> press(platform::AXElement element, Duration timeout);

    // How many readings reached the rotation step, times eight (where the next reading starts).
    int scanTurn() const { return scanTurn_.load(); }

  private:
    struct Record {
        std::string id;
        NativeMenuApplication app;
        platform::AXElement element;
        std::optional<platform::AXElement> menu;
    };
    struct AppResult {
        std::vector<Record> records;
        std::vector<NativeMenuItem> items;
        bool incomplete = false;
    };
    // What the probes of one reading found, in the order their results came in.
    struct Probed {
        std::vector<AppResult> apps;
        bool incomplete = false;
    };
    // The menu bar items a bounded search found, and whether it stopped before it was through.
    struct Leaves {
        std::vector<platform::AXElement> elements;
        bool cutOff = false;
    };
    // A flag any thread may read, set when the calling task is cancelled.
    using StopFlag = std::shared_ptr<std::atomic<bool>>;
    // Tells a probe or a search to stop early.
    using Stopped = std::function<bool()>;

    // On the queue: the applications read by up to eight probes at once.
    Probed probeAll(const std::vector<NativeMenuApplication>& apps,
                    const NativeMenuAnchors& anchors, const StopFlag& stop);
    // On the main loop: the probes' records take over the identifiers of the remembered ones
    // and replace them.
    NativeMenuSnapshot commit(Probed probed, const std::set<std::string>& preserving);
    // The identifier of the one remembered record of the same process that holds the element.
    std::optional<std::string> rememberedIdentifier(const Record& record) const;

    AppResult probe(const NativeMenuApplication& app, const NativeMenuAnchors& anchors,
                    TimePoint scanDeadline, const Stopped& stopped);
    std::optional<platform::AXElement> menuOf(const platform::AXElement& leaf, TimePoint deadline,
                                              const Stopped& stopped);
    NativeMenuItem refreshOnQueue(const std::string& id, const NativeMenuAnchors& anchors,
                                  HitTest hitTest, const StopFlag& stop);
    std::optional<platform::AXElement> shelfTargetOnQueue(const NativeMenuItem& item,
                                                          OwnerMatch ownerMatch, HitTest hitTest,
                                                          const StopFlag& stop);
    std::vector<platform::AXElement> shelfCandidates(const NativeMenuItem& item,
                                                     const std::vector<platform::AXElement>& leaves,
                                                     OwnerMatch ownerMatch);
    std::optional<Record> record(const std::string& id) const;

    // The element's menu bar items, by a depth-first search bounded in depth and breadth.
    Leaves leaves(const platform::AXElement& root, TimePoint deadline, const Stopped& stopped);
    std::optional<NativeMenuItem> model(const Record& record, const NativeMenuAnchors& anchors);
    std::optional<Rect> frame(const platform::AXElement& element);
    std::optional<platform::AXElement> elementAttribute(const platform::AXElement& element,
                                                        std::string_view attribute);
    std::optional<std::string> text(const platform::AXElement& element, std::string_view attribute);
    bool belongs(const platform::AXElement& element, const platform::AXElement& ancestor);
    bool hitTestLandsOn(const platform::AXElement& element, Point point);
    std::optional<platform::AXElement> extrasMenuBar(std::int32_t pid,
                                                     platform::AXError* error = nullptr);
    platform::AXElement prepared(platform::AXElement element);

    // Runs `work` on the reader's queue with the calling task's cancellation as a stop flag.
    template <class F>
    auto onQueue(F work) -> Task<std::invoke_result_t<F&, const StopFlag&>>;

    RunLoop& loop_;
    platform::Accessibility& accessibility_;
    std::optional<std::string> mainBundleIdentifier_;
    std::function<std::string()> makeIdentifier_;
    ThreadChecker mainThread_;
    mutable std::mutex recordsMutex_;
    std::map<std::string, Record> records_;  // guarded by recordsMutex_
    std::atomic<int> scanTurn_ = 0;
    WorkerPool probes_;
    SerialQueue queue_;
};

}  // namespace quorvane
