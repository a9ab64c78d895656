/*
 * Computes one new weight that places a hidden item beside the clock or the rightmost entry. `run`
 * checks the inputs, finds the anchors and the item's key, sorts the other entries from left to
 * right, and picks a weight between a target and its left neighbour. The order of these steps
 * matters: the key check and the sort need `anchors_`, and the two neighbour searches walk the
 * sorted `others_` from its right end. A failed check throws, so there is no partial result.
 */
#include "layout/ShelfRevealPlanner.h"

#include <algorithm>
#include <cmath>

#include "layout/IdentityMatcher.h"
#include "layout/StatusKey.h"

namespace quorvane {

using plan::fail;

PositionTable ShelfRevealPlanner::plan(const Inputs& inputs) {
    return ShelfRevealPlanner(inputs).run();
}

PositionTable ShelfRevealPlanner::run() {
    checkInputs();
    anchors_ = PositionAnchors::find(in_.positions, in_.ownerNames, in_.bundleIdentifier);
    const auto key = hiddenKeyOfItem();
    for (const auto& entry : in_.positions) {
        // Entries are compared by address, which works because `key` points into this same table.
        // The item's own weight is about to change, so it must not serve as target or neighbour.
        if (&entry != key) {
            others_.push_back(&entry);
        }
    }
    std::stable_sort(others_.begin(), others_.end(), [&](plan::TableEntry a, plan::TableEntry b) {
        return anchors_.isLeft(a->second, b->second);
    });
    const double target = targetWeight();
    const double lower = lowerNeighbour(target);
    return {{key->first, weightBetween(lower, target)}};
}

// Finite weights, and a movable item among an inventory of distinct identifiers.
void ShelfRevealPlanner::checkInputs() const {
    plan::requireFiniteWeights(in_.positions);
    const auto inventory = plan::pointersTo(in_.inventory);
    // Membership goes by identifier, not by address, so `item` may be a copy of the inventory's
    // entry.
    const bool known = std::any_of(in_.inventory.begin(), in_.inventory.end(),
                                   [&](const auto& entry) { return entry.id == in_.item.id; });
    if (inventory.empty() || !plan::hasDistinctIdentifiers(inventory) || !known ||
        !in_.item.isMovable) {
        fail(NativeMenuError::Case::unverified);
    }
}

// The item's own key, whose weight puts it in the hidden section.
plan::TableEntry ShelfRevealPlanner::hiddenKeyOfItem() const {
    const auto inventory = plan::pointersTo(in_.inventory);
    const auto identities = IdentityMatcher::match(
        {in_.positions, inventory, in_.inventory, in_.ownerNames, std::nullopt, std::nullopt});
    const auto key = identities.find(in_.item.id);
    // The weight alone decides whether the item is hidden; its `section` field is not consulted.
    if (!key || !anchors_.isLeft(key->second, anchors_.boundaryWeight)) {
        fail(NativeMenuError::Case::unverified);
    }
    return key;
}

// The rightmost clock entry's weight, else the rightmost weight; right of the toggle.
double ShelfRevealPlanner::targetWeight() const {
    // The fallback below calls `back()`, which needs a non-empty list.
    if (others_.empty()) {
        fail(NativeMenuError::Case::unverified);
    }
    const auto clock = std::find_if(others_.rbegin(), others_.rend(), [](plan::TableEntry entry) {
        return isClockKey(entry->first);
    });
    const double target = clock != others_.rend() ? (*clock)->second : others_.back()->second;
    // If there is no clock entry and the toggle is rightmost, the target is the toggle's own
    // weight and the plan fails here.
    if (!anchors_.isLeft(anchors_.toggleWeight, target)) {
        fail(NativeMenuError::Case::unverified);
    }
    return target;
}

// The rightmost weight left of the target, else the toggle's; not left of the toggle.
double ShelfRevealPlanner::lowerNeighbour(double target) const {
    // The comparison is strict, so entries tied with the target are passed over and the interval
    // has a width above zero.
    const auto lower = std::find_if(others_.rbegin(), others_.rend(), [&](plan::TableEntry entry) {
        return anchors_.isLeft(entry->second, target);
    });
    const double weight = lower != others_.rend() ? (*lower)->second : anchors_.toggleWeight;
    if (anchors_.isLeft(weight, anchors_.toggleWeight)) {
        fail(NativeMenuError::Case::unverified);
    }
    return weight;
}

// The midpoint, else the double right before the target; strictly between and unused.
double ShelfRevealPlanner::weightBetween(double lower, double target) const {
    // Halving before adding keeps the sum from overflowing for huge weights. A target of 10 and a
    // lower neighbour of 30 give 20.
    double value = 0.5 * target + 0.5 * lower;
    // When the two weights are very close, the midpoint can round onto one of them. If they are
    // adjacent doubles, the step gives `lower` itself and the check below fails.
    if (!(anchors_.isLeft(lower, value) && anchors_.isLeft(value, target))) {
        value = plan::stepLeft(target, anchors_.direction());
    }
    const bool taken = std::any_of(in_.positions.begin(), in_.positions.end(),
                                   [&](const auto& entry) { return entry.second == value; });
    // The bounds are tested again because a stepped value has not been through the test above.
    if (!std::isfinite(value) || !anchors_.isLeft(lower, value) ||
        !anchors_.isLeft(value, target) || taken) {
        fail(NativeMenuError::Case::unverified);
    }
    return value;
}

}  // namespace quorvane
