/*
 * Finds the menu bar extras of other applications through the accessibility interface and
 * remembers the live element behind each one under an identifier. Calls arrive on the main thread
 * and send their accessibility work to a queue; a scan spreads further over a pool of probes, one
 * application each. Probes only collect results: the record table changes in commit, back on the
 * main thread, under a mutex that lookups from the queue take too. An identifier therefore works
 * once its scan has been committed, and until a later scan neither sees the element nor is told to
 * preserve it.
 */
#include "items/NativeMenuReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <mutex>

#include "base/CheckCancellation.h"
#include "base/Text.h"
#include "base/Uuid.h"
#include "items/NativeMenuError.h"

namespace quorvane {
namespace {

namespace ax = platform::ax;
using platform::AXElement;
using platform::AXError;
using platform::AXResult;
using platform::AXValue;

// A failed request and a value of another type both come out as nothing, while an empty string is
// still an answer; callers that treat empty text as absent have to test for it.
std::optional<std::string> textOf(const AXResult& result) {
    if (!result) {
        return std::nullopt;
    }
    if (const auto* text = platform::valueAs<std::string>(*result)) {
        return *text;
    }
    return std::nullopt;
}

// The platform's rule for extras that cannot be moved: the clock, Control Center and Siri.
bool isMovable(const std::optional<std::string>& bundle, const std::optional<std::string>& rawTitle,
               const std::optional<std::string>& identifier) {
    // A missing identifier or title becomes an empty string, which equals none of the names
    // compared here, so an extra without either counts as movable.
    const std::string id = text::lowercased(identifier.value_or(""));
    if (id == "com.apple.menuextra.clock" || id == "com.apple.menuextra.controlcenter" ||
        id == "com.apple.menuextra.siri") {
        return false;
    }
    const std::string title = text::lowercased(rawTitle.value_or(""));
    if (bundle == "com.apple.controlcenter" && (title == "clock" || title == "bentobox")) {
        return false;
    }
    return !(bundle == "com.apple.systemuiserver" && title == "siri");
}

// Both halves must be present and of the right type; half a frame is no frame.
std::optional<Rect> frameFrom(const AXResult& position, const AXResult& size) {
    if (!position || !size) {
        return std::nullopt;
    }
    const auto* origin = platform::valueAs<Point>(*position);
    const auto* extent = platform::valueAs<Size>(*size);
    if (!origin || !extent) {
        return std::nullopt;
    }
    // A NaN left edge would compare false with every other one and break the ordering that commit
    // sorts by.
    if (!std::isfinite(origin->x) || !std::isfinite(origin->y) || !std::isfinite(extent->width) ||
        !std::isfinite(extent->height)) {
        return std::nullopt;
    }
    return Rect(*origin, *extent);
}

}  // namespace

// Without makeIdentifier the identifiers are random UUIDs. Probes call the function, several of
// them possibly at once, so a supplied one must allow calls from several threads.
NativeMenuReader::NativeMenuReader(RunLoop& loop, platform::Accessibility& accessibility,
                                   std::optional<std::string> mainBundleIdentifier,
                                   std::function<std::string()> makeIdentifier)
    : loop_(loop),
      accessibility_(accessibility),
      mainBundleIdentifier_(std::move(mainBundleIdentifier)),
      makeIdentifier_(makeIdentifier ? std::move(makeIdentifier) : randomUuidString),
      probes_(loop, concurrentProbes, "menu bar probes"),
      queue_(loop, "menu bar reader") {}

NativeMenuReader::~NativeMenuReader() = default;

// Runs work on the queue and resumes the calling task with its result. Cancellation does not
// interrupt the work; it raises the stop flag, which the work has to look at between its own
// steps.
template <class F>
auto NativeMenuReader::onQueue(F work) -> Task<std::invoke_result_t<F&, const StopFlag&>> {
    // Owned jointly by the job and the cancellation callback, so neither depends on how long the
    // other lives.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    TaskContext* context = TaskContext::current();
    Clock& clock = loop_.clock();
    *stop = context->isCancelled();
    // Waits on the queue end early when the task is cancelled.
    auto registration = context->cancellation()->onCancel([stop, &clock] {
        *stop = true;
        // Wakes the wait in probeAll, which would otherwise notice the flag only when the next
        // probe ends.
        clock.notify();
    });
    // Named values, not temporaries, live across the suspension.
    auto job = [work = std::move(work), stop]() mutable { return work(stop); };
    auto result = queue_.run(job);
    co_return co_await result;
}

Task<NativeMenuSnapshot> NativeMenuReader::scan(std::vector<NativeMenuApplication> apps,
                                                NativeMenuAnchors anchors,
                                                std::set<std::string> preserving) {
    mainThread_.check("NativeMenuReader::scan");
    auto work = [this, apps = std::move(apps), anchors](const StopFlag& stop) {
        return probeAll(apps, anchors, stop);
    };
    Probed probed = co_await onQueue(std::move(work));
    // Checked on the loop, where the caller resumes: a cancellation that came after the last
    // probe still leaves the records alone.
    checkCancellation();
    co_return commit(std::move(probed), preserving);
}

// The record is looked up when the job runs, not when the call is made, so a scan committed in
// between decides what the identifier stands for.
Task<NativeMenuItem> NativeMenuReader::refresh(std::string id, NativeMenuAnchors anchors,
                                               HitTest hitTest) {
    mainThread_.check("NativeMenuReader::refresh");
    auto work = [this, id = std::move(id), anchors, hitTest](const StopFlag& stop) {
        return refreshOnQueue(id, anchors, hitTest, stop);
    };
    co_return co_await onQueue(std::move(work));
}

// Answers from the record without asking the application. Nothing comes back for an unknown
// identifier, and also for an item that was in the visible section when scanned, since probe looks
// up no menu for those.
Task<std::optional<platform::AXElement>> NativeMenuReader::shelfMenu(std::string id) {
    mainThread_.check("NativeMenuReader::shelfMenu");
    auto work = [this, id = std::move(id)](const StopFlag&) -> std::optional<platform::AXElement> {
        const auto found = record(id);
        return found ? found->menu : std::nullopt;
    };
    co_return co_await onQueue(std::move(work));
}

// Takes the whole item instead of an identifier, so that an item without a record can still be
// found by its process and its texts.
Task<std::optional<platform::AXElement>> NativeMenuReader::shelfTarget(NativeMenuItem item,
                                                                       OwnerMatch ownerMatch,
                                                                       HitTest hitTest) {
    mainThread_.check("NativeMenuReader::shelfTarget");
    auto work = [this, item = std::move(item), ownerMatch, hitTest](const StopFlag& stop) {
        return shelfTargetOnQueue(item, ownerMatch, hitTest, stop);
    };
    co_return co_await onQueue(std::move(work));
}

// Needs no record and applies none of the size limits that model does, so a frame of zero width is
// still answered.
Task<std::optional<Rect>> NativeMenuReader::frameOf(platform::AXElement element) {
    mainThread_.check("NativeMenuReader::frameOf");
    auto work = [this, element = std::move(element)](const StopFlag&) { return frame(element); };
    co_return co_await onQueue(std::move(work));
}

Task<platform::AXError> NativeMenuReader::press(platform::AXElement element, Duration timeout) {
    mainThread_.check("NativeMenuReader::press");
    // The job does not look at the stop flag: once it runs, the press is sent even if the task has
    // been cancelled. The caller's timeout has to be set before the action, as it governs how long
    // that request may block.
    auto work = [this, element = std::move(element), timeout](const StopFlag&) {
        accessibility_.setMessagingTimeout(element, static_cast<float>(toSeconds(timeout)));
        return accessibility_.performAction(element, ax::press);
    };
    co_return co_await onQueue(std::move(work));
}

// Keeps up to concurrentProbes probes going and starts another as each result is taken, until the
// applications or the time run out. It returns only after taking a result from every probe it
// started, including those told to stop. Results are in the order the probes ended.
NativeMenuReader::Probed NativeMenuReader::probeAll(const std::vector<NativeMenuApplication>& apps,
                                                    const NativeMenuAnchors& anchors,
                                                    const StopFlag& stop) {
    Clock& clock = loop_.clock();
    const TimePoint deadline = clock.now() + scanBudget;

    // Consecutive readings start eight applications further on, so that the same slow
    // applications are not always the ones the deadline cuts off.
    std::vector<const NativeMenuApplication*> order;
    if (!apps.empty()) {
        // With 20 applications and a turn of 16 the order is 16 to 19, then 0 to 15; the next
        // reading has turn 24 and starts at 4. The test for an empty list above also keeps this
        // from dividing by zero.
        const std::size_t start = static_cast<std::size_t>(scanTurn_.load()) % apps.size();
        for (std::size_t i = 0; i < apps.size(); ++i) {
            order.push_back(&apps[(start + i) % apps.size()]);
        }
    }
    scanTurn_ += concurrentProbes;

    struct Finished {
        std::mutex mutex;
        std::deque<AppResult> results;
        std::atomic<std::size_t> count = 0;
    };
    // A result can be taken between the moment its probe stores it and the moment the probe raises
    // the count. The last probe may thus still be using this after probeAll has returned, and its
    // own share keeps the object alive.
    auto finished = std::make_shared<Finished>();
    // Stops the probes still running: set once the reading is cancelled or out of time.
    auto probesStop = std::make_shared<std::atomic<bool>>(false);

    std::size_t started = 0;
    std::size_t running = 0;
    // Counts a probe as running from its submission until its result is taken, not until its code
    // ends, which is what lets the loop below wait for every result.
    auto startNext = [&] {
        const NativeMenuApplication app = *order[started++];
        ++running;
        probes_.submit([this, app, anchors, deadline, stop, probesStop, finished, &clock] {
            // A probe stops when either the caller or the reading tells it to.
            AppResult result =
                probe(app, anchors, deadline, [&] { return stop->load() || probesStop->load(); });
            {
                std::lock_guard lock(finished->mutex);
                finished->results.push_back(std::move(result));
            }
            // Raised after the result is in the queue and before the wake-up, so that a waiter
            // that sees the new count also finds the result.
            ++finished->count;
            clock.notify();
        });
    };
    while (started < order.size() && running < static_cast<std::size_t>(concurrentProbes)) {
        startNext();
    }

    Probed probed;
    std::size_t consumed = 0;
    while (running > 0) {
        // Wakes for each result, and once when the caller cancels, to stop the probes.
        clock.waitUntil(std::nullopt, [&] {
            // The test of probesStop makes the cancellation wake this wait a single time; without
            // it the loop would spin until the last stopped probe had delivered.
            return finished->count.load() > consumed || (stop->load() && !probesStop->load());
        });
        if (stop->load()) {
            *probesStop = true;
        }
        // One wake-up can stand for several results, so everything in the queue is taken before
        // waiting again.
        while (true) {
            AppResult result;
            {
                std::lock_guard lock(finished->mutex);
                if (finished->results.empty()) {
                    break;
                }
                result = std::move(finished->results.front());
                finished->results.pop_front();
            }
            ++consumed;
            --running;
            // One incomplete application marks the whole reading incomplete, but its items and
            // those of the others are still used.
            probed.incomplete = probed.incomplete || result.incomplete;
            probed.apps.push_back(std::move(result));
            // Past the deadline the reading counts as incomplete even if this was the last result
            // outstanding. No further probe is started, and the running ones are told to stop.
            if (stop->load() || clock.now() >= deadline) {
                probed.incomplete = true;
                *probesStop = true;
            } else if (started < order.size()) {
                startNext();
            }
        }
    }
    return probed;
}

// Turns the probes' results into the new record table and the sorted snapshot. An element that was
// known before gets its old identifier back in place of the one its probe made up, so callers can
// follow an item from one reading to the next.
NativeMenuSnapshot NativeMenuReader::commit(Probed probed,
                                            const std::set<std::string>& preserving) {
    mainThread_.check("NativeMenuReader::commit");
    // Held to the end of the method, because rememberedIdentifier reads the table without locking
    // it itself.
    std::lock_guard lock(recordsMutex_);
    std::map<std::string, Record> fresh;
    std::vector<NativeMenuItem> items;
    for (AppResult& result : probed.apps) {
        for (std::size_t i = 0; i < result.records.size(); ++i) {
            // Entries with the same index describe the same leaf; probe appends to both lists
            // together.
            Record record = std::move(result.records[i]);
            NativeMenuItem item = std::move(result.items[i]);
            // No other item of this reading may have taken the identifier already.
            if (auto kept = rememberedIdentifier(record); kept && !fresh.contains(*kept)) {
                record.id = *kept;
                item.id = *kept;
            }
            items.push_back(std::move(item));
            fresh.insert_or_assign(record.id, std::move(record));
        }
    }

    // Preserved records go in first and fresh ones over them. An item missed by this reading keeps
    // its old record if it was asked for, while one that was seen again gets the new record. All
    // other old records are dropped.
    std::map<std::string, Record> kept;
    for (const auto& id : preserving) {
        if (const auto found = records_.find(id); found != records_.end()) {
            kept.insert(*found);
        }
    }
    for (auto& [id, record] : fresh) {
        kept.insert_or_assign(id, std::move(record));
    }
    records_ = std::move(kept);

    // Probes end in a varying order, so the left edge gives the list its order; items with equal
    // left edges stay as they arrived.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.frame.minX() < b.frame.minX(); });
    return NativeMenuSnapshot{std::move(items), probed.incomplete};
}

// The caller must hold recordsMutex_. Process and element both have to match. When two old records
// fit, neither identifier is chosen and the item keeps the one its probe gave it.
std::optional<std::string> NativeMenuReader::rememberedIdentifier(const Record& record) const {
    std::optional<std::string> match;
    for (const auto& [id, old] : records_) {
        if (old.app.pid == record.app.pid && old.element == record.element) {
            if (match) {
                return std::nullopt;  // ambiguous
            }
            match = id;
        }
    }
    return match;
}

// Returns a copy, which stays usable after the lock is released and commit has replaced the table.
std::optional<NativeMenuReader::Record> NativeMenuReader::record(const std::string& id) const {
    std::lock_guard lock(recordsMutex_);
    const auto found = records_.find(id);
    if (found == records_.end()) {
        return std::nullopt;
    }
    return found->second;
}

// Reads one application on a pool thread and touches no shared records. The application budget
// covers finding the leaves; reading them may take longer when there are several, but not beyond
// the deadline of the whole scan. Whatever was read before a cut-off is still returned.
NativeMenuReader::AppResult NativeMenuReader::probe(const NativeMenuApplication& app,
                                                    const NativeMenuAnchors& anchors,
                                                    TimePoint scanDeadline,
                                                    const Stopped& stopped) {
    Clock& clock = loop_.clock();
    const TimePoint appDeadline = std::min(clock.now() + applicationBudget, scanDeadline);
    AppResult result;
    AXError error = AXError::success;
    const auto root = extrasMenuBar(app.pid, &error);
    if (!root) {
        // Only an application that did not answer in time leaves the reading incomplete.
        result.incomplete = error == AXError::cannotComplete;
        return result;
    }
    const Leaves found = leaves(*root, appDeadline, stopped);
    const std::size_t count = found.elements.size();
    // The first leaf is paid for by the application budget, so four leaves add three times
    // perLeafBudget. The test for zero matters because the count is unsigned and 0 - 1 would wrap
    // to a huge number.
    const auto extraLeaves = static_cast<Duration::rep>(count > 1 ? count - 1 : 0);
    const TimePoint itemDeadline =
        std::min(appDeadline + perLeafBudget * extraLeaves, scanDeadline);
    for (const auto& leaf : found.elements) {
        if (clock.now() >= itemDeadline || stopped()) {
            break;
        }
        // The identifier is provisional; commit replaces it when the element is already known.
        Record record{makeIdentifier_(), app, leaf, std::nullopt};
        // A leaf that model turns down is left out on purpose and does not make the reading
        // incomplete.
        auto item = model(record, anchors);
        if (!item) {
            continue;
        }
        // The section is known only after model has run, which is why the menu comes second.
        // Visible items are spared the extra requests.
        if (item->section == NativeMenuSection::hidden ||
            item->section == NativeMenuSection::otherDisplay) {
            record.menu = menuOf(leaf, itemDeadline, stopped);
        }
        result.records.push_back(std::move(record));
        result.items.push_back(std::move(*item));
    }
    // Cut off anywhere, in the search or among the items, the application may have had more.
    result.incomplete = found.cutOff || stopped() || clock.now() >= itemDeadline;
    return result;
}

// Looks at the direct children only and takes the first with the menu role.
std::optional<platform::AXElement> NativeMenuReader::menuOf(const platform::AXElement& leaf,
                                                            TimePoint deadline,
                                                            const Stopped& stopped) {
    Clock& clock = loop_.clock();
    const auto children = accessibility_.copyAttributeValue(leaf, ax::children);
    if (!children) {
        return std::nullopt;
    }
    const auto* list = platform::valueAs<std::vector<AXElement>>(*children);
    if (!list) {
        return std::nullopt;
    }
    const std::size_t count = std::min(list->size(), maximumChildren);
    for (std::size_t i = 0; i < count; ++i) {
        // Running out of time looks like having no menu here, but probe tests the same deadline
        // and stop condition afterwards and marks the application incomplete.
        if (clock.now() >= deadline || stopped()) {
            return std::nullopt;
        }
        if (text(prepared((*list)[i]), ax::role) == ax::menuRole) {
            return (*list)[i];
        }
    }
    return std::nullopt;
}

// Reads one known item afresh without changing its record. Each way of not finding it ends in the
// same missing error, and cancellation is kept apart from that.
NativeMenuItem NativeMenuReader::refreshOnQueue(const std::string& id,
                                                const NativeMenuAnchors& anchors, HitTest hitTest,
                                                const StopFlag& stop) {
    if (stop->load()) {
        throw CancellationError{};
    }
    const auto remembered = record(id);
    if (!remembered) {
        throw NativeMenuError(NativeMenuError::Case::missing);
    }
    const auto root = extrasMenuBar(remembered->app.pid);
    if (!root) {
        throw NativeMenuError(NativeMenuError::Case::missing);
    }
    const auto found =
        leaves(*root, loop_.clock().now() + refreshSearchBudget, [&] { return stop->load(); });
    // Has to come before the count: a search stopped halfway may not have reached the element, and
    // the cancellation would be reported as a missing item.
    if (stop->load()) {
        throw CancellationError{};
    }
    const auto& elements = found.elements;
    // The owner's menu bar must still list the remembered element, and exactly once. A search that
    // used up its budget before reaching the element also ends here.
    if (std::count(elements.begin(), elements.end(), remembered->element) != 1) {
        throw NativeMenuError(NativeMenuError::Case::missing);
    }
    // Identifier and application details come from the record; title, frame and section are read
    // again, the section against the anchors passed in.
    auto item = model(*remembered, anchors);
    if (!item) {
        throw NativeMenuError(NativeMenuError::Case::missing);
    }
    // The element has to be the one actually reached at its centre, or an ancestor of it; an extra
    // covered by something else fails here.
    if (hitTest == HitTest::require && !hitTestLandsOn(remembered->element, item->frame.center())) {
        throw NativeMenuError(NativeMenuError::Case::missing);
    }
    return *item;
}

// Answers an element only when exactly one candidate is left, since guessing between two could act
// on the wrong extra.
std::optional<platform::AXElement> NativeMenuReader::shelfTargetOnQueue(const NativeMenuItem& item,
                                                                        OwnerMatch ownerMatch,
                                                                        HitTest hitTest,
                                                                        const StopFlag& stop) {
    const auto root = extrasMenuBar(item.processID);
    if (!root) {
        return std::nullopt;
    }
    const auto found =
        leaves(*root, loop_.clock().now() + targetSearchBudget, [&] { return stop->load(); });
    if (stop->load()) {
        throw CancellationError{};
    }
    const auto candidates = shelfCandidates(item, found.elements, ownerMatch);
    if (candidates.size() != 1) {
        return std::nullopt;
    }
    const AXElement& candidate = candidates.front();
    if (hitTest == HitTest::skip) {
        return candidate;
    }
    const auto bounds = frame(candidate);
    // Any positive size will do: a frame of 3 by 3, which model would refuse, is still tested at
    // its centre.
    if (!bounds || !(bounds->width > 0) || !(bounds->height > 0) ||
        !hitTestLandsOn(candidate, bounds->center())) {
        return std::nullopt;
    }
    return candidate;
}

// The first step that finds anything decides, even if it finds several. Two leaves sharing the
// wanted identifier are both returned, and the caller then answers nothing although their titles
// might differ.
std::vector<platform::AXElement> NativeMenuReader::shelfCandidates(
    const NativeMenuItem& item, const std::vector<platform::AXElement>& leaves,
    OwnerMatch ownerMatch) {
    auto matching = [&](std::string_view attribute, const std::string& wanted) {
        std::vector<AXElement> matches;
        for (const auto& leaf : leaves) {
            if (text(leaf, attribute) == wanted) {
                matches.push_back(leaf);
            }
        }
        return matches;
    };
    // The remembered element, else the stable identifier, else the title.
    if (const auto remembered = record(item.id);
        remembered &&
        std::find(leaves.begin(), leaves.end(), remembered->element) != leaves.end()) {
        return {remembered->element};
    }
    if (item.accessibilityIdentifier) {
        if (auto byIdentifier = matching(ax::identifier, *item.accessibilityIdentifier);
            !byIdentifier.empty()) {
            return byIdentifier;
        }
    }
    // Title before description is the order in which model picks an item's title. The comparison
    // is exact, which works because model stores the text untrimmed.
    auto byTitle = matching(ax::title, item.title);
    if (byTitle.empty()) {
        byTitle = matching(ax::description, item.title);
    }
    // An extra with neither text was listed under its application's name, which usually matches no
    // leaf. If the owner alone is enough, all its leaves are offered, and the caller accepts that
    // when there is just one.
    if (byTitle.empty() && ownerMatch == OwnerMatch::allow) {
        return leaves;
    }
    return byTitle;
}

// Walks the tree depth first with its own stack, collecting menu bar items without looking inside
// them. Siblings come out last to first, so callers must not rely on the order. Only the deadline
// or a stop sets cutOff; the limits on depth and children do not.
NativeMenuReader::Leaves NativeMenuReader::leaves(const platform::AXElement& root,
                                                  TimePoint deadline, const Stopped& stopped) {
    Clock& clock = loop_.clock();
    Leaves result;
    std::vector<std::pair<AXElement, int>> stack{{root, 0}};
    while (!stack.empty()) {
        auto [element, depth] = std::move(stack.back());
        stack.pop_back();
        if (clock.now() >= deadline || stopped()) {
            result.cutOff = true;
            return result;
        }
        // Called for the timeout it sets, before the requests below can block on a slow
        // application.
        prepared(element);
        if (text(element, ax::role) == ax::menuBarItemRole) {
            result.elements.push_back(element);
            continue;
        }
        // The root has depth 0. With a limit of 3, an element at depth 3 is still opened, and its
        // children at depth 4 are tested for the role but not opened.
        if (depth > maximumSearchDepth) {
            continue;
        }
        const auto children = accessibility_.copyAttributeValue(element, ax::children);
        if (!children) {
            continue;
        }
        const auto* list = platform::valueAs<std::vector<AXElement>>(*children);
        if (!list) {
            continue;
        }
        const std::size_t count = std::min(list->size(), maximumChildren);
        for (std::size_t i = 0; i < count; ++i) {
            stack.emplace_back((*list)[i], depth + 1);
        }
    }
    return result;
}

// Builds the listed form of one leaf, or nothing when it should not be listed: by its identifier
// prefix, by its owner's bundle, or because its frame is missing or not the size of a menu bar
// extra.
std::optional<NativeMenuItem> NativeMenuReader::model(const Record& record,
                                                      const NativeMenuAnchors& anchors) {
    const AXElement& element = prepared(record.element);
    // The calls to value below use positions in this list, 0 for the identifier up to 4 for the
    // title, so the two must change together.
    static constexpr std::array<std::string_view, 5> names = {ax::identifier, ax::position,
                                                              ax::size, ax::description, ax::title};
    std::array<std::optional<AXResult>, 5> values;
    // An answer of another length could not be matched to the names by position and is ignored as
    // a whole.
    if (auto all = accessibility_.copyMultipleAttributeValues(element, names);
        all && all->size() == names.size()) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            values[i] = std::move((*all)[i]);
        }
    }
    // Without the one request, each attribute is read when it is needed.
    auto value = [&](std::size_t index) -> const AXResult& {
        if (!values[index]) {
            values[index] = accessibility_.copyAttributeValue(element, names[index]);
        }
        return *values[index];
    };

    std::optional<std::string> identifier = textOf(value(0));
    if (identifier && identifier->starts_with(ownIdentifierPrefix)) {
        return std::nullopt;
    }
    // An empty identifier would later make shelfCandidates match every leaf whose identifier is
    // empty, so it is stored as absent.
    if (identifier && identifier->empty()) {
        identifier.reset();
    }
    const auto& bundle = record.app.bundle;
    // An application without a bundle identifier passes this test.
    if (bundle && (bundle == mainBundleIdentifier_ || *bundle == builtInBundleIdentifier)) {
        return std::nullopt;
    }
    const auto bounds = frameFrom(value(1), value(2));
    // The lower limits are included and the upper ones are not: 24 by 22 is kept, while a width of
    // 500 or a height of 9 is turned down.
    if (!bounds || !(bounds->width >= 5 && bounds->width < 500) ||
        !(bounds->height >= 10 && bounds->height < 80)) {
        return std::nullopt;
    }
    const std::string description = textOf(value(3)).value_or("");
    // Kept apart from the title shown, because isMovable has to judge what the application
    // reported and not a description or name put in its place.
    const std::optional<std::string> rawTitle = textOf(value(4));
    const std::string title = rawTitle.value_or("");

    NativeMenuItem item;
    item.id = record.id;
    item.processID = record.app.pid;
    item.bundleIdentifier = bundle;
    item.appName = record.app.name;
    // Trimming only decides whether there is anything to show, so a title of blanks gives way to
    // the description and then to the application's name.
    if (!text::trimmed(title).empty()) {
        item.title = title;
    } else if (!text::trimmed(description).empty()) {
        item.title = description;
    } else {
        item.title = record.app.name;
    }
    item.accessibilityIdentifier = identifier;
    item.frame = *bounds;
    item.section = anchors.section(*bounds);
    item.isMovable = isMovable(bundle, rawTitle, identifier);
    item.executableName = record.app.executableName;
    return item;
}

std::optional<Rect> NativeMenuReader::frame(const platform::AXElement& element) {
    prepared(element);
    return frameFrom(accessibility_.copyAttributeValue(element, ax::position),
                     accessibility_.copyAttributeValue(element, ax::size));
}

std::optional<platform::AXElement> NativeMenuReader::elementAttribute(
    const platform::AXElement& element, std::string_view attribute) {
    const auto result = accessibility_.copyAttributeValue(element, attribute);
    if (!result) {
        return std::nullopt;
    }
    if (const auto* found = platform::valueAs<AXElement>(*result); found && !found->isNull()) {
        return *found;
    }
    return std::nullopt;
}

std::optional<std::string> NativeMenuReader::text(const platform::AXElement& element,
                                                  std::string_view attribute) {
    return textOf(accessibility_.copyAttributeValue(element, attribute));
}

// Climbs from the element towards the root, at most five parents, and an element belongs to
// itself. An ancestor five levels up is found, one six levels up is not. The limit also ends a
// chain of parents that runs in a circle.
bool NativeMenuReader::belongs(const platform::AXElement& element,
                               const platform::AXElement& ancestor) {
    AXElement current = element;
    for (int comparison = 0; comparison < 6; ++comparison) {
        if (current == ancestor) {
            return true;
        }
        if (comparison == 5) {
            break;
        }
        const auto parent = elementAttribute(prepared(current), ax::parent);
        if (!parent) {
            return false;
        }
        current = *parent;
    }
    return false;
}

// The position lookup may return a part inside the extra, such as a child, so the hit is followed
// upwards instead of being compared directly.
bool NativeMenuReader::hitTestLandsOn(const platform::AXElement& element, Point point) {
    const AXElement systemWide = prepared(accessibility_.createSystemWide());
    const auto hit = accessibility_.copyElementAtPosition(systemWide, static_cast<float>(point.x),
                                                          static_cast<float>(point.y));
    return hit && !hit->isNull() && belongs(*hit, element);
}

// Writes to error only when there is no menu bar to return, and callers that do not care about the
// reason may pass null.
std::optional<platform::AXElement> NativeMenuReader::extrasMenuBar(std::int32_t pid,
                                                                   platform::AXError* error) {
    const AXElement application = prepared(accessibility_.createApplication(pid));
    const auto result = accessibility_.copyAttributeValue(application, ax::extrasMenuBar);
    if (!result) {
        if (error) {
            *error = result.error();
        }
        return std::nullopt;
    }
    if (const auto* element = platform::valueAs<AXElement>(*result);
        element && !element->isNull()) {
        return *element;
    }
    // The application did answer, though without a usable element, so this is not the error that
    // probe takes for a timeout and the reading stays complete.
    if (error) {
        *error = AXError::failure;
    }
    return std::nullopt;
}

// Limits how long later requests to this element may block, and hands the element back so that the
// call fits inside an expression.
platform::AXElement NativeMenuReader::prepared(platform::AXElement element) {
    accessibility_.setMessagingTimeout(element, static_cast<float>(toSeconds(messagingTimeout)));
    return element;
}

}  // namespace quorvane
