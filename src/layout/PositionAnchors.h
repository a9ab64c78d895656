#pragma once

// The position table's vocabulary: the table itself, the direction its weights run in, and this
// application's two entries in it (the anchors). The boundary sits left of the toggle on the
// menu bar, so the anchors' weights settle the direction and where each section lies in
// weights.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "items/NativeMenuSection.h"

namespace quorvane {

// Key text → weight.
using PositionTable = std::map<std::string, double, std::less<>>;

// Ascending: weights grow from left to right along the menu bar.
enum class WeightDirection { ascending, descending };

// Whether weight `a` lies left of weight `b` on the menu bar.
constexpr bool isLeftOf(double a, double b, WeightDirection direction) {
    return direction == WeightDirection::ascending ? a < b : a > b;
}

struct PositionAnchors {
    std::string boundary;
    std::string toggle;
    double boundaryWeight = 0;
    double toggleWeight = 0;

    // The anchors stored under `bundleIdentifier` when the table holds one for it, else under
    // the one member of `ownerNames` that has one. Throws PlacementError ("anchor",
    // "anchorOrder") when they are missing, ambiguous or of equal weight.
    static PositionAnchors find(const PositionTable& positions,
                                const std::set<std::string>& ownerNames,
                                const std::optional<std::string>& bundleIdentifier);

    bool ascending() const { return boundaryWeight < toggleWeight; }
    WeightDirection direction() const {
        return ascending() ? WeightDirection::ascending : WeightDirection::descending;
    }
    bool isLeft(double a, double b) const { return isLeftOf(a, b, direction()); }
    // hidden, between or visible; none for an anchor's own weight or NaN.
    std::optional<NativeMenuSection> section(double weight) const;
    // Whether the weight lies in that section; none lies in `otherDisplay`.
    bool isConsistent(double weight, NativeMenuSection section) const {
        return section != NativeMenuSection::otherDisplay && this->section(weight) == section;
    }

    friend bool operator==(const PositionAnchors&, const PositionAnchors&) = default;
};

}  // namespace quorvane
