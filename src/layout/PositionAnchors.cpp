/*
 * Finds this application's boundary and toggle entries in the position table and sorts weights
 * into sections around them. `find` first settles on one owner name, then reads both weights under
 * that name. `section` compares a weight with the two, in the direction their own order sets,
 * which is why equal anchor weights are refused.
 */
#include "layout/PositionAnchors.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "layout/PlacementError.h"

namespace quorvane {

namespace {

std::string boundaryKey(std::string_view owner) {
    return "status:" + std::string(owner) + "::Boundary";
}

std::string toggleKey(std::string_view owner) {
    return "status:" + std::string(owner) + "::Toggle";
}

std::optional<double> weightOf(const PositionTable& positions, std::string_view key) {
    const auto found = positions.find(key);
    return found == positions.end() ? std::nullopt : std::optional(found->second);
}

}  // namespace

PositionAnchors PositionAnchors::find(const PositionTable& positions,
                                      const std::set<std::string>& ownerNames,
                                      const std::optional<std::string>& bundleIdentifier) {
    // Either entry is enough to pick an owner. A bundle identifier with only one of them still
    // wins over `ownerNames`, and the lookup then fails on the absent one.
    const auto hasAnchor = [&](std::string_view owner) {
        return positions.contains(boundaryKey(owner)) || positions.contains(toggleKey(owner));
    };
    std::optional<std::string> owner;
    if (bundleIdentifier && hasAnchor(*bundleIdentifier)) {
        owner = bundleIdentifier;
    } else {
        std::vector<std::string> found;
        std::copy_if(ownerNames.begin(), ownerNames.end(), std::back_inserter(found), hasAnchor);
        if (found.size() == 1) {
            owner = found.front();
        }
    }
    if (!owner) {
        throw PlacementError("anchor", "Boundary / Toggle");
    }
    const auto boundary = weightOf(positions, boundaryKey(*owner));
    const auto toggle = weightOf(positions, toggleKey(*owner));
    if (boundary && toggle) {
        if (*boundary == *toggle) {
            throw PlacementError("anchorOrder", "");
        }
        return {boundaryKey(*owner), toggleKey(*owner), *boundary, *toggle};
    }
    // The chosen owner has at least one entry, so the name given here is that of the absent one,
    // or "Boundary" if neither was read.
    throw PlacementError("anchor", boundary ? "Toggle" : "Boundary");
}

std::optional<NativeMenuSection> PositionAnchors::section(double weight) const {
    // NaN must be caught first, as it would fail both comparisons below and come out as `between`.
    if (std::isnan(weight) || weight == boundaryWeight || weight == toggleWeight) {
        return std::nullopt;
    }
    // With the boundary at 100 and the toggle at 50, weights descend: 120 is hidden, 70 between
    // and 20 visible.
    if (isLeft(weight, boundaryWeight)) {
        return NativeMenuSection::hidden;
    }
    if (isLeft(toggleWeight, weight)) {
        return NativeMenuSection::visible;
    }
    return NativeMenuSection::between;
}

}  // namespace quorvane
