#pragma once

// Planning for the system's menu bar position table: a map from item keys to weights whose
// order along the menu bar is the order of the extras. This application's boundary and toggle
// entries (the anchors) tell which way the weights run; everything else follows from them.
//
// Pure functions of plain values, with no state: they match the items of a menu bar reading to
// table keys (conservatively: doubt leaves an item without a key), order items by the table,
// and compute new weights for moves. A plan that is in any doubt fails rather than guesses;
// failures are PlacementError or NativeMenuError. The work is done by IdentityMatcher,
// SectionPlanner, OrderPlanner and ShelfRevealPlanner; this is their one front.

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "items/NativeMenuItem.h"
#include "items/NativeMenuSection.h"
#include "layout/IdentityMatcher.h"
#include "layout/PositionAnchors.h"
#include "layout/StatusKey.h"

namespace quorvane {

class StringTable;

class PositionPlan {
  public:
    PositionPlan() = delete;

    using Anchors = PositionAnchors;
    using AliasPreference = quorvane::AliasPreference;

    // The names this application's anchors may stand under: `bundleIdentifier` when the table
    // holds an anchor for it, else the one member of `ownerNames` that has one.
    static Anchors anchors(const PositionTable& positions, const std::set<std::string>& ownerNames,
                           const std::optional<std::string>& bundleIdentifier);

    // The key that names each candidate, for those that one key names beyond doubt. `observed`
    // are the table's anchors when the candidates' sections come from a live reading (then
    // sections and screen neighbours help decide); `fallback` settles an extra stored under
    // both its bundle identifier and its executable name.
    static std::map<std::string, std::string> identities(
        const PositionTable& positions, const std::vector<NativeMenuItem>& candidates,
        const std::vector<NativeMenuItem>& inventory, const std::set<std::string>& ownerNames,
        const std::optional<Anchors>& observed, std::optional<AliasPreference> fallback);

    // The items the table places, left to right, each with the section its weight gives.
    static std::vector<NativeMenuItem> orderedItems(
        const PositionTable& positions, const std::vector<NativeMenuItem>& items,
        const std::set<std::string>& ownerNames,
        const std::optional<std::string>& bundleIdentifier);

    // `count` weights strictly between `a` and `b` (a left of b), evenly spread, or else the
    // representable doubles right after `a`; none when they do not fit.
    static std::optional<std::vector<double>> allocate(double a, double b, std::size_t count,
                                                       WeightDirection direction);

    // Section planner: each moved item goes to the edge of its target section next to this
    // application's items. `changes` maps item identifiers to `hidden` or `visible`.
    static PositionTable updates(const PositionTable& positions,
                                 const std::vector<NativeMenuItem>& items,
                                 const std::map<std::string, NativeMenuSection>& changes,
                                 const std::set<std::string>& ownerNames,
                                 const std::optional<std::string>& bundleIdentifier,
                                 const StringTable& strings);

    // Order planner: moved items take the places `order` gives them (each section's wanted
    // content, left to right) between their unmoved neighbours.
    static PositionTable orderedUpdates(
        const PositionTable& positions, const std::vector<NativeMenuItem>& items,
        const std::map<std::string, NativeMenuSection>& changes,
        const std::map<NativeMenuSection, std::vector<std::string>>& order,
        const std::set<std::string>& ownerNames, const std::optional<std::string>& bundleIdentifier,
        std::optional<AliasPreference> fallback, const StringTable& strings);

    // The one-entry change that shows a hidden item just left of the clock (or of the rightmost
    // entry) for a moment.
    static PositionTable shelfReveal(const PositionTable& positions, const NativeMenuItem& item,
                                     const std::vector<NativeMenuItem>& inventory,
                                     const std::set<std::string>& ownerNames,
                                     const std::optional<std::string>& bundleIdentifier);

    // Whether a key is one of the system clock's entries.
    static bool isClockKey(std::string_view key) { return quorvane::isClockKey(key); }
};

}  // namespace quorvane
