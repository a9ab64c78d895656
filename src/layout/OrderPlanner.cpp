#include "layout/OrderPlanner.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "layout/PlacementError.h"
#include "layout/StatusKey.h"
#include "layout/WeightAllocation.h"

namespace quorvane {

using plan::fail;

namespace {

constexpr std::array<NativeMenuSection, 2> targetSections = {NativeMenuSection::hidden,
                                                             NativeMenuSection::visible};

}  // namespace

PositionTable OrderPlanner::plan(const Inputs& inputs) {
    return OrderPlanner(inputs).run();
}

OrderPlanner::OrderPlanner(const Inputs& inputs)
    : in_(inputs), items_(plan::pointersTo(inputs.items)) {}

PositionTable OrderPlanner::run() {
    checkInputs();
    if (in_.changes.empty()) {
        return {};
    }
    matchItems();
    checkOrderLists();
    checkMoves();
    collectRemainingWeights();
    collectRuns();
    if (isAlreadyInOrder()) {
        return {};
    }
    const auto planned = allocateRuns();
    checkPlanned(planned);
    return changedWeights(planned);
}

std::string OrderPlanner::titleOf(const NativeMenuItem& item) const {
    return plan::titleOf(item, in_.strings);
}

const std::vector<std::string>& OrderPlanner::orderOf(NativeMenuSection section) const {
    const auto found = in_.order.find(section);
    return found == in_.order.end() ? noOrder_ : found->second;
}

const NativeMenuItem& OrderPlanner::item(const std::string& identifier) const {
    return *byIdentifier_->find(identifier);
}

double OrderPlanner::currentWeight(const std::string& identifier) const {
    return identities_->find(identifier)->second;
}

void OrderPlanner::checkInputs() const {
    plan::requireFiniteWeights(in_.positions);
    if (!plan::hasDistinctIdentifiers(items_)) {
        fail(NativeMenuError::Case::unverified);
    }
}

void OrderPlanner::matchItems() {
    anchors_ = PositionAnchors::find(in_.positions, in_.ownerNames, in_.bundleIdentifier);
    byIdentifier_.emplace(items_);
    identities_ = IdentityMatcher::match(
        {in_.positions, items_, in_.items, in_.ownerNames, anchors_, in_.fallback});
}

// The wanted orders name every item at most once, and only items of the reading.
void OrderPlanner::checkOrderLists() const {
    std::vector<std::string_view> listed;
    for (const auto& [section, identifiers] : in_.order) {
        for (const auto& identifier : identifiers) {
            if (!byIdentifier_->contains(identifier)) {
                fail(NativeMenuError::Case::unverified);
            }
            listed.push_back(identifier);
        }
    }
    std::sort(listed.begin(), listed.end());
    if (std::adjacent_find(listed.begin(), listed.end()) != listed.end()) {
        fail(NativeMenuError::Case::unverified);
    }
}

// Each move: to `hidden` or `visible` and placed in that order; a movable item with a key of
// its own whose weight lies in the section shown (anywhere, for an item on another display).
void OrderPlanner::checkMoves() {
    for (const auto& [identifier, target] : in_.changes) {
        if (target != NativeMenuSection::hidden && target != NativeMenuSection::visible) {
            fail(NativeMenuError::Case::unverified);
        }
        const auto& wanted = orderOf(target);
        if (std::find(wanted.begin(), wanted.end(), identifier) == wanted.end()) {
            fail(NativeMenuError::Case::unverified);
        }
        const auto* moved = byIdentifier_->find(identifier);
        if (!moved) {
            fail(NativeMenuError::Case::missing);
        }
        if (!moved->isMovable) {
            throw PlacementError("identity", titleOf(*moved));
        }
        const auto key = identities_->find(identifier);
        if (!key || key->first == anchors_.boundary || key->first == anchors_.toggle) {
            throw PlacementError("identity", titleOf(*moved));
        }
        const auto section = anchors_.section(key->second);
        if (!section ||
            (moved->section != NativeMenuSection::otherDisplay && *section != moved->section)) {
            throw PlacementError("side", titleOf(*moved));
        }
        movedKeys_.push_back(key);
    }
    std::sort(movedKeys_.begin(), movedKeys_.end());
}

// The weights of every key not moved, left to right, and the clock entries' weights.
void OrderPlanner::collectRemainingWeights() {
    remaining_.reserve(in_.positions.size());
    for (const auto& entry : in_.positions) {
        if (!std::binary_search(movedKeys_.begin(), movedKeys_.end(), &entry)) {
            remaining_.push_back(entry.second);
        }
        if (isClockKey(entry.first) &&
            std::find(clock_.begin(), clock_.end(), entry.second) == clock_.end()) {
            clock_.push_back(entry.second);
        }
    }
    remaining_ = plan::leftToRight(std::move(remaining_), anchors_.direction());
}

void OrderPlanner::collectRuns() {
    for (const auto section : targetSections) {
        collectRuns(section);
    }
}

// The stretches of consecutive moved items of the section's wanted order.
void OrderPlanner::collectRuns(NativeMenuSection section) {
    const auto& list = orderOf(section);
    std::optional<std::size_t> lastUnmoved;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!in_.changes.contains(list[i]) && item(list[i]).isMovable) {
            lastUnmoved = i;
        }
    }
    for (std::size_t start = 0; start < list.size();) {
        if (!in_.changes.contains(list[start])) {
            ++start;
            continue;
        }
        std::size_t end = start;
        while (end < list.size() && in_.changes.contains(list[end])) {
            ++end;
        }
        for (std::size_t i = start; i < end; ++i) {
            if (in_.changes.at(list[i]) != section) {
                fail(NativeMenuError::Case::unverified);
            }
        }
        // Moved items cannot go right of the last movable item that stays.
        if (section == NativeMenuSection::visible && lastUnmoved && start > *lastUnmoved) {
            fail(NativeMenuError::Case::unverified);
        }
        runs_.push_back(makeRun(section, start, end));
        start = end;
    }
}

// A run's bounds: its neighbours' weights in the wanted order, or the section's ends; a
// visible run never reaches past the clock.
OrderPlanner::Run OrderPlanner::makeRun(NativeMenuSection section, std::size_t start,
                                        std::size_t end) const {
    const auto& list = orderOf(section);
    const bool visible = section == NativeMenuSection::visible;
    std::optional<double> left;
    if (start > 0) {
        left = neighbourWeight(list[start - 1], section);
    } else if (visible) {
        left = anchors_.toggleWeight;
    }
    double right = end < list.size() ? neighbourWeight(list[end], section) : rightEndOf(section);
    if (visible) {
        if (clock_.size() > 1) {
            fail(NativeMenuError::Case::unverified);
        }
        if (clock_.size() == 1 && anchors_.isLeft(clock_.front(), right)) {
            right = clock_.front();
        }
    }
    const bool acceptedRight =
        anchors_.section(right) == section || (!visible && right == anchors_.boundaryWeight);
    if (!acceptedRight || (left && !anchors_.isLeft(*left, right))) {
        fail(NativeMenuError::Case::unverified);
    }
    Run run{{}, section, left, right};
    for (std::size_t i = start; i < end; ++i) {
        run.ids.push_back(&list[i]);
    }
    return run;
}

// Hidden: the boundary. Visible: the clock, else the rightmost weight.
double OrderPlanner::rightEndOf(NativeMenuSection section) const {
    if (section == NativeMenuSection::hidden) {
        return anchors_.boundaryWeight;
    }
    if (clock_.size() > 1 || (clock_.empty() && remaining_.empty())) {
        fail(NativeMenuError::Case::unverified);
    }
    return clock_.size() == 1 ? clock_.front() : remaining_.back();
}

// The weight of an unmoved neighbour: an item with a key of its own in the run's section.
double OrderPlanner::neighbourWeight(const std::string& identifier,
                                     NativeMenuSection section) const {
    const auto& neighbour = item(identifier);
    const auto key = identities_->find(identifier);
    if (!key || key->first == anchors_.boundary || key->first == anchors_.toggle) {
        throw PlacementError("identity", titleOf(neighbour));
    }
    if (anchors_.section(key->second) != section) {
        throw PlacementError("side", titleOf(neighbour));
    }
    return key->second;
}

// Every run already lies in its section between its bounds, in order, and the moved items of
// each section run left to right.
bool OrderPlanner::isAlreadyInOrder() const {
    for (const auto& run : runs_) {
        std::vector<double> weights;
        for (const auto* identifier : run.ids) {
            weights.push_back(currentWeight(*identifier));
        }
        const bool inSection = std::all_of(weights.begin(), weights.end(), [&](double w) {
            return anchors_.section(w) == run.section;
        });
        const bool inOrder =
            std::adjacent_find(weights.begin(), weights.end(), [&](double a, double b) {
                return !anchors_.isLeft(a, b);
            }) == weights.end();
        if (!inSection || (run.left && !anchors_.isLeft(*run.left, weights.front())) ||
            !anchors_.isLeft(weights.back(), run.right) || !inOrder) {
            return false;
        }
    }
    return std::all_of(targetSections.begin(), targetSections.end(),
                       [&](NativeMenuSection section) { return movedRunLeftToRight(section, {}); });
}

// Whether the moved items of the section's wanted order, with the planned weights put in, have
// weights running strictly left to right.
bool OrderPlanner::movedRunLeftToRight(NativeMenuSection section, const Planned& planned) const {
    std::optional<double> previous;
    for (const auto& identifier : orderOf(section)) {
        if (!in_.changes.contains(identifier)) {
            continue;
        }
        const auto key = identities_->find(identifier);
        const auto found = std::find_if(planned.begin(), planned.end(),
                                        [&](const auto& entry) { return entry.first == key; });
        const double weight = found != planned.end() ? found->second : key->second;
        if (previous && !anchors_.isLeft(*previous, weight)) {
            return false;
        }
        previous = weight;
    }
    return true;
}

OrderPlanner::Planned OrderPlanner::allocateRuns() const {
    Planned planned;
    for (const auto& run : runs_) {
        const auto values = valuesFor(run);
        for (std::size_t k = 0; k < run.ids.size(); ++k) {
            planned.emplace_back(identities_->find(*run.ids[k]), values[k]);
        }
    }
    return planned;
}

// Spread between the rightmost weight inside the run's bounds (else its left bound) and its
// right bound; a run that opens the hidden section with no room there extends the bar left.
std::vector<double> OrderPlanner::valuesFor(const Run& run) const {
    const auto n = run.ids.size();
    const auto lower = std::find_if(remaining_.rbegin(), remaining_.rend(), [&](double w) {
        return anchors_.isLeft(w, run.right) && (!run.left || !anchors_.isLeft(w, *run.left));
    });
    std::optional<std::vector<double>> values;
    if (lower != remaining_.rend()) {
        values = allocateWeights(*lower, run.right, n, anchors_.direction());
    } else if (run.left) {
        values = allocateWeights(*run.left, run.right, n, anchors_.direction());
    } else {
        return extendLeft(n);
    }
    if (values) {
        return *values;
    }
    if (!run.left && !remaining_.empty()) {
        return extendLeft(n);
    }
    fail(NativeMenuError::Case::unverified);
}

// Weights left of the leftmost one: spread over a space as wide as its magnitude (at least 1),
// else the representable doubles right before it.
std::vector<double> OrderPlanner::extendLeft(std::size_t count) const {
    if (remaining_.empty()) {
        fail(NativeMenuError::Case::unverified);
    }
    const double first = remaining_.front();
    const double room = std::max(1.0, std::abs(first));
    const double base = anchors_.ascending() ? first - room : first + room;
    if (auto values = allocateWeights(base, first, count, anchors_.direction())) {
        return *values;
    }
    std::vector<double> steps(count);
    double at = first;
    for (std::size_t k = count; k-- > 0;) {
        at = plan::stepLeft(at, anchors_.direction());
        if (!std::isfinite(at)) {
            fail(NativeMenuError::Case::unverified);
        }
        steps[k] = at;
    }
    return steps;
}

// New weights are distinct, collide with no weight that stays, and keep each section's moved
// items in their wanted order.
void OrderPlanner::checkPlanned(const Planned& planned) const {
    std::vector<double> values;
    for (const auto& [key, value] : planned) {
        values.push_back(value);
    }
    std::sort(values.begin(), values.end());
    const bool distinct = std::adjacent_find(values.begin(), values.end()) == values.end();
    const bool collides = std::any_of(values.begin(), values.end(), [&](double value) {
        return std::find(remaining_.begin(), remaining_.end(), value) != remaining_.end();
    });
    const bool ordered = std::all_of(
        targetSections.begin(), targetSections.end(),
        [&](NativeMenuSection section) { return movedRunLeftToRight(section, planned); });
    if (!distinct || collides || !ordered) {
        fail(NativeMenuError::Case::unverified);
    }
}

PositionTable OrderPlanner::changedWeights(const Planned& planned) const {
    PositionTable result;
    for (const auto& [key, value] : planned) {
        if (key->second != value) {
            result.emplace(key->first, value);
        }
    }
    return result;
}

}  // namespace quorvane
