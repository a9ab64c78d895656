/*
 * Checks the planners' inputs and supplies the lookups and weight steps they share. No state is
 * kept between calls; a check either throws through `fail` or returns a bool and leaves the
 * reaction to its caller. The pointers and string views collected here refer to the caller's
 * items, so those items must stay alive and in place while the results are used.
 */
#include "layout/PlanSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "items/MenuItemPresentation.h"

namespace quorvane::plan {

void fail(NativeMenuError::Case which) {
    throw NativeMenuError(which);
}

// NaN compares false with everything, which would break the sorts by weight, and an infinity would
// spoil the midpoint arithmetic. An empty table passes.
void requireFiniteWeights(const PositionTable& positions) {
    const bool finite = std::all_of(positions.begin(), positions.end(),
                                    [](const auto& entry) { return std::isfinite(entry.second); });
    if (!finite) {
        fail(NativeMenuError::Case::unverified);
    }
}

bool hasDistinctIdentifiers(std::span<const NativeMenuItem* const> items) {
    std::vector<std::string_view> ids;
    ids.reserve(items.size());
    for (const auto* item : items) {
        ids.push_back(item->id);
    }
    // Sorting puts equal identifiers side by side, so one pass over neighbours finds a repeat. An
    // empty list counts as distinct.
    std::sort(ids.begin(), ids.end());
    return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}

std::vector<const NativeMenuItem*> pointersTo(const std::vector<NativeMenuItem>& items) {
    std::vector<const NativeMenuItem*> pointers;
    pointers.reserve(items.size());
    for (const auto& item : items) {
        pointers.push_back(&item);
    }
    return pointers;
}

bool hasUsableFrame(const Rect& frame) {
    // The comparisons with zero are false for NaN, so a NaN width or height is refused too.
    return std::isfinite(frame.minX()) && std::isfinite(frame.maxX()) &&
           std::isfinite(frame.midY()) && frame.width > 0 && frame.height > 0;
}

std::string titleOf(const NativeMenuItem& item, const StringTable& strings) {
    return MenuItemPresentation(item, strings).title();
}

// Right of 1.0 is the next larger double when ascending, the next smaller one when descending.
double stepRight(double value, WeightDirection direction) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    return std::nextafter(value, direction == WeightDirection::ascending ? infinity : -infinity);
}

double stepLeft(double value, WeightDirection direction) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    return std::nextafter(value, direction == WeightDirection::ascending ? -infinity : infinity);
}

std::vector<double> leftToRight(std::vector<double> weights, WeightDirection direction) {
    if (direction == WeightDirection::ascending) {
        std::sort(weights.begin(), weights.end());
    } else {
        std::sort(weights.begin(), weights.end(), std::greater<>());
    }
    return weights;
}

ItemIndex::ItemIndex(std::span<const NativeMenuItem* const> items) {
    items_.reserve(items.size());
    for (const auto* item : items) {
        items_.emplace_back(item->id, item);
    }
    // Stability keeps repeated identifiers in input order, so the search in `find` lands on the
    // first of them.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

const NativeMenuItem* ItemIndex::find(std::string_view id) const {
    const auto found = std::lower_bound(
        items_.begin(), items_.end(), id,
        [](const auto& entry, std::string_view wanted) { return entry.first < wanted; });
    // The search stops at the first identifier not less than `id`, which may be a different one,
    // hence the equality test.
    return found != items_.end() && found->first == id ? found->second : nullptr;
}

}  // namespace quorvane::plan
