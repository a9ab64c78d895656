#pragma once

// The order planner: moved items take the exact places the user gave them. Each section's
// wanted content, left to right, splits into runs of consecutive moved items; each run gets
// new weights between the weights of its unmoved neighbours (or the section's ends). It checks
// that the table agrees with the menu bar for every moved item and neighbour, and fails rather
// than guesses.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "items/NativeMenuItem.h"
#include "layout/IdentityMatcher.h"
#include "layout/PlanSupport.h"
#include "layout/PositionAnchors.h"

namespace quorvane {

class StringTable;

class OrderPlanner {
  public:
    struct Inputs {
        const PositionTable& positions;
        const std::vector<NativeMenuItem>& items;
        // Moved item identifiers → `hidden` or `visible`.
        const std::map<std::string, NativeMenuSection>& changes;
        // Each section's wanted content, left to right.
        const std::map<NativeMenuSection, std::vector<std::string>>& order;
        const std::set<std::string>& ownerNames;
        const std::optional<std::string>& bundleIdentifier;
        std::optional<AliasPreference> fallback;
        const StringTable& strings;
    };

    static PositionTable plan(const Inputs& inputs);

  private:
    // Consecutive moved items of one section's wanted order, and the weights their new weights
    // must lie between (no left bound for a run that opens the hidden section).
    struct Run {
        std::vector<const std::string*> ids;
        NativeMenuSection section;
        std::optional<double> left;
        double right;
    };
    using Planned = std::vector<std::pair<plan::TableEntry, double>>;

    explicit OrderPlanner(const Inputs& inputs);
    PositionTable run();

    void checkInputs() const;
    void matchItems();
    void checkOrderLists() const;
    void checkMoves();
    void collectRemainingWeights();
    void collectRuns();
    bool isAlreadyInOrder() const;
    Planned allocateRuns() const;
    void checkPlanned(const Planned& planned) const;
    PositionTable changedWeights(const Planned& planned) const;

    // Runs.
    void collectRuns(NativeMenuSection section);
    Run makeRun(NativeMenuSection section, std::size_t start, std::size_t end) const;
    double rightEndOf(NativeMenuSection section) const;
    double neighbourWeight(const std::string& identifier, NativeMenuSection section) const;
    // Allocation.
    std::vector<double> valuesFor(const Run& run) const;
    std::vector<double> extendLeft(std::size_t count) const;

    const std::vector<std::string>& orderOf(NativeMenuSection section) const;
    const NativeMenuItem& item(const std::string& identifier) const;
    double currentWeight(const std::string& identifier) const;
    bool movedRunLeftToRight(NativeMenuSection section, const Planned& planned) const;
    // The name a PlacementError about `item` carries.
    std::string titleOf(const NativeMenuItem& item) const;

    const Inputs& in_;
    PositionAnchors anchors_;
    std::vector<const NativeMenuItem*> items_;
    std::optional<plan::ItemIndex> byIdentifier_;
    std::optional<Identities> identities_;
    std::vector<plan::TableEntry> movedKeys_;  // sorted
    std::vector<double> remaining_;            // left to right
    std::vector<double> clock_;                // the clock entries' distinct weights
    std::vector<Run> runs_;
    const std::vector<std::string> noOrder_;
};

}  // namespace quorvane
