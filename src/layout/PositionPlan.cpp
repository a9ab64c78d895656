/*
 * Passes each planning request to the planner that does the work, and orders items by the table
 * itself. `orderedItems` checks weights and identifiers, finds the anchors, matches items to keys
 * and then sorts by weight; each step relies on the ones before it. Nothing is kept between calls:
 * the inputs are only read, and results come back as values for the caller to apply.
 */
#include "layout/PositionPlan.h"

#include <algorithm>

#include "layout/OrderPlanner.h"
#include "layout/PlanSupport.h"
#include "layout/SectionPlanner.h"
#include "layout/ShelfRevealPlanner.h"
#include "layout/WeightAllocation.h"

namespace quorvane {

PositionPlan::Anchors PositionPlan::anchors(const PositionTable& positions,
                                            const std::set<std::string>& ownerNames,
                                            const std::optional<std::string>& bundleIdentifier) {
    return PositionAnchors::find(positions, ownerNames, bundleIdentifier);
}

// The returned map owns its strings, so it stays valid after the table and the items are gone.
std::map<std::string, std::string> PositionPlan::identities(
    const PositionTable& positions, const std::vector<NativeMenuItem>& candidates,
    const std::vector<NativeMenuItem>& inventory, const std::set<std::string>& ownerNames,
    const std::optional<Anchors>& observed, std::optional<AliasPreference> fallback) {
    const auto pointers = plan::pointersTo(candidates);
    return IdentityMatcher::match({positions, pointers, inventory, ownerNames, observed, fallback})
        .keys();
}

std::vector<NativeMenuItem> PositionPlan::orderedItems(
    const PositionTable& positions, const std::vector<NativeMenuItem>& items,
    const std::set<std::string>& ownerNames, const std::optional<std::string>& bundleIdentifier) {
    plan::requireFiniteWeights(positions);
    const auto pointers = plan::pointersTo(items);
    // With a repeated identifier, two items would look up the same key and share its weight.
    if (!plan::hasDistinctIdentifiers(pointers)) {
        plan::fail(NativeMenuError::Case::unverified);
    }
    const auto table = anchors(positions, ownerNames, bundleIdentifier);
    // The items serve as both candidates and inventory. No observed anchors are passed, because
    // the sections are to be derived from the weights below.
    const auto identities = IdentityMatcher::match(
        {positions, pointers, items, ownerNames, std::nullopt, std::nullopt});

    // Each item the table places beside the anchors, with the section its weight gives.
    struct Placed {
        NativeMenuItem item;
        double weight;
    };
    std::vector<Placed> placed;
    for (const auto& item : items) {
        const auto key = identities.find(item.id);
        // Items without a key, and this application's own two entries, are skipped without an
        // error, so the result can be shorter than `items`.
        if (!key || key->first == table.boundary || key->first == table.toggle) {
            continue;
        }
        // A weight equal to an anchor's has no section, so an item stored at such a tie is left
        // out as well.
        if (const auto section = table.section(key->second)) {
            placed.push_back({item, key->second});
            // Only the copy gets the new section; the caller's item keeps the one it came with.
            placed.back().item.section = *section;
        }
    }
    // The anchors' direction decides the order: with the boundary at 100 and the toggle at 50, an
    // item at 120 comes before one at 20. Items of equal weight keep their order in `items`.
    std::stable_sort(placed.begin(), placed.end(), [&](const Placed& a, const Placed& b) {
        return table.isLeft(a.weight, b.weight);
    });
    std::vector<NativeMenuItem> result;
    result.reserve(placed.size());
    for (auto& entry : placed) {
        result.push_back(std::move(entry.item));
    }
    return result;
}

std::optional<std::vector<double>> PositionPlan::allocate(double a, double b, std::size_t count,
                                                          WeightDirection direction) {
    return allocateWeights(a, b, count, direction);
}

// The result holds just the keys of items that change section, to be applied over the table and
// not in place of it. Two items moved to the visible section, with the toggle at 50 and the next
// weight to its right at 20, get 40 and 30. Empty `changes` give an empty result before the
// anchors are looked for.
PositionTable PositionPlan::updates(const PositionTable& positions,
                                    const std::vector<NativeMenuItem>& items,
                                    const std::map<std::string, NativeMenuSection>& changes,
                                    const std::set<std::string>& ownerNames,
                                    const std::optional<std::string>& bundleIdentifier,
                                    const StringTable& strings) {
    return SectionPlanner::plan({positions, items, changes, ownerNames, bundleIdentifier, strings});
}

// Unlike `updates`, which matches without a fallback, this passes on the caller's alias
// preference.
PositionTable PositionPlan::orderedUpdates(
    const PositionTable& positions, const std::vector<NativeMenuItem>& items,
    const std::map<std::string, NativeMenuSection>& changes,
    const std::map<NativeMenuSection, std::vector<std::string>>& order,
    const std::set<std::string>& ownerNames, const std::optional<std::string>& bundleIdentifier,
    std::optional<AliasPreference> fallback, const StringTable& strings) {
    return OrderPlanner::plan(
        {positions, items, changes, order, ownerNames, bundleIdentifier, fallback, strings});
}

// The returned entry carries the new weight only; the old one, needed to put the item back, has to
// be taken from `positions`.
PositionTable PositionPlan::shelfReveal(const PositionTable& positions, const NativeMenuItem& item,
                                        const std::vector<NativeMenuItem>& inventory,
                                        const std::set<std::string>& ownerNames,
                                        const std::optional<std::string>& bundleIdentifier) {
    return ShelfRevealPlanner::plan({positions, item, inventory, ownerNames, bundleIdentifier});
}

}  // namespace quorvane
