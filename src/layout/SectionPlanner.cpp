#include "layout/SectionPlanner.h"

#include <algorithm>
#include <cmath>

#include "layout/PlacementError.h"

namespace quorvane {

using plan::fail;

PositionTable SectionPlanner::plan(const Inputs& inputs) {
    return SectionPlanner(inputs).run();
}

SectionPlanner::SectionPlanner(const Inputs& inputs) : in_(inputs) {}

PositionTable SectionPlanner::run() {
    plan::requireFiniteWeights(in_.positions);
    if (in_.changes.empty()) {
        return {};
    }
    anchors_ = PositionAnchors::find(in_.positions, in_.ownerNames, in_.bundleIdentifier);
    collectRow();
    identities_ = IdentityMatcher::match(
        {in_.positions, row_, in_.items, in_.ownerNames, anchors_, std::nullopt});
    const auto placed = placedInScreenOrder();
    checkSides(placed);
    checkPeers(placed);
    const auto moves = collectMoves();
    return spreadMoves(moves, remainingWeights(moves));
}

std::string SectionPlanner::titleOf(const NativeMenuItem& item) const {
    return plan::titleOf(item, in_.strings);
}

// The items on the menu bar row, with distinct identifiers.
void SectionPlanner::collectRow() {
    for (const auto& item : in_.items) {
        if (item.section != NativeMenuSection::otherDisplay) {
            row_.push_back(&item);
        }
    }
    if (!plan::hasDistinctIdentifiers(row_)) {
        fail(NativeMenuError::Case::unverified);
    }
}

// The identified items of the row whose frames place them, left to right, with their weights.
std::vector<SectionPlanner::Placed> SectionPlanner::placedInScreenOrder() const {
    std::vector<Placed> placed;
    for (const auto* item : row_) {
        const auto key = identities_->find(item->id);
        if (key && plan::hasUsableFrame(item->frame)) {
            placed.push_back({item, key->second});
        }
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.item->frame.midX() < b.item->frame.midX();
    });
    return placed;
}

// A moved item's stored weight must lie in the section the menu bar shows it in.
void SectionPlanner::checkSides(const std::vector<Placed>& placed) const {
    for (const auto& entry : placed) {
        if (in_.changes.contains(entry.item->id) &&
            anchors_.section(entry.weight) != entry.item->section) {
            throw PlacementError("side", titleOf(*entry.item));
        }
    }
}

// Next to a moved item, the table must hold its neighbours in their screen order.
void SectionPlanner::checkPeers(const std::vector<Placed>& placed) const {
    for (std::size_t i = 0; i + 1 < placed.size(); ++i) {
        const auto& a = placed[i];
        const auto& b = placed[i + 1];
        const bool aMoves = in_.changes.contains(a.item->id);
        if (!aMoves && !in_.changes.contains(b.item->id)) {
            continue;
        }
        if (!(a.item->frame.maxX() <= b.item->frame.minX() + 2) ||
            !anchors_.isLeft(a.weight, b.weight)) {
            throw PlacementError("peer", titleOf(aMoves ? *a.item : *b.item));
        }
    }
}

// Every change checked; those that change the item's section become moves. An item whose
// frame does not place it on the row cannot be checked against its neighbours, so it is not
// moved on a guess.
std::vector<SectionPlanner::Move> SectionPlanner::collectMoves() const {
    std::vector<Move> moves;
    for (const auto& change : in_.changes) {
        const auto& identifier = change.first;
        const auto target = change.second;
        if (target != NativeMenuSection::hidden && target != NativeMenuSection::visible) {
            fail(NativeMenuError::Case::unverified);
        }
        const auto item = std::find_if(row_.begin(), row_.end(), [&](const NativeMenuItem* entry) {
            return entry->id == identifier;
        });
        if (item == row_.end()) {
            fail(NativeMenuError::Case::missing);
        }
        if (!(*item)->isMovable) {
            throw PlacementError("identity", titleOf(**item));
        }
        const auto key = identities_->find(identifier);
        if (!key || key->first == anchors_.boundary || key->first == anchors_.toggle) {
            throw PlacementError("identity", titleOf(**item));
        }
        if (target != (*item)->section) {
            if (!plan::hasUsableFrame((*item)->frame)) {
                fail(NativeMenuError::Case::unverified);
            }
            moves.push_back({*item, key, target});
        }
    }
    return moves;
}

// The weights of every key the moves leave alone, left to right.
std::vector<double> SectionPlanner::remainingWeights(const std::vector<Move>& moves) const {
    std::vector<plan::TableEntry> moved;
    for (const auto& move : moves) {
        moved.push_back(move.key);
    }
    std::sort(moved.begin(), moved.end());
    std::vector<double> remaining;
    remaining.reserve(in_.positions.size());
    for (const auto& entry : in_.positions) {
        if (!std::binary_search(moved.begin(), moved.end(), &entry)) {
            remaining.push_back(entry.second);
        }
    }
    return plan::leftToRight(std::move(remaining), anchors_.direction());
}

// Each section's moves, in screen order, spread evenly over its span.
PositionTable SectionPlanner::spreadMoves(const std::vector<Move>& moves,
                                          const std::vector<double>& remaining) const {
    PositionTable result;
    for (const auto section : {NativeMenuSection::hidden, NativeMenuSection::visible}) {
        std::vector<const Move*> group;
        for (const auto& move : moves) {
            if (move.target == section) {
                group.push_back(&move);
            }
        }
        if (group.empty()) {
            continue;
        }
        std::stable_sort(group.begin(), group.end(), [](const Move* a, const Move* b) {
            return a->item->frame.midX() < b->item->frame.midX();
        });
        const auto [lower, upper] = spanOf(section, remaining);
        const double span = upper - lower;
        if (!std::isfinite(lower) || !std::isfinite(upper) || !std::isfinite(span)) {
            fail(NativeMenuError::Case::unverified);
        }
        const auto n = static_cast<double>(group.size());
        double previous = lower;
        for (std::size_t k = 1; k <= group.size(); ++k) {
            const double value = lower + static_cast<double>(k) / (n + 1) * span;
            if (!std::isfinite(value) || !anchors_.isLeft(previous, value) ||
                !anchors_.isLeft(value, upper)) {
                fail(NativeMenuError::Case::unverified);
            }
            result[group[k - 1]->key->first] = value;
            previous = value;
        }
    }
    return result;
}

// Visible: from the toggle to the first weight right of it. Hidden: from the last weight left
// of the boundary to the boundary, or, with nothing hidden yet, a space opened left of the
// leftmost weight.
SectionPlanner::Span SectionPlanner::spanOf(NativeMenuSection section,
                                            const std::vector<double>& remaining) const {
    if (section == NativeMenuSection::visible) {
        const auto next = std::find_if(remaining.begin(), remaining.end(), [&](double w) {
            return anchors_.isLeft(anchors_.toggleWeight, w);
        });
        if (next == remaining.end()) {
            fail(NativeMenuError::Case::unverified);
        }
        return {anchors_.toggleWeight, *next};
    }
    const auto previous = std::find_if(remaining.rbegin(), remaining.rend(), [&](double w) {
        return anchors_.isLeft(w, anchors_.boundaryWeight);
    });
    if (previous != remaining.rend()) {
        return {*previous, anchors_.boundaryWeight};
    }
    const double first = remaining.front();
    const double room = std::max(1.0, std::abs(first));
    return {anchors_.ascending() ? first - room : first + room, first};
}

}  // namespace quorvane
