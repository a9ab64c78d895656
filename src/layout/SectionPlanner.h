#pragma once

// The section planner: each moved item goes to the edge of its target section next to this
// application's own items, the hidden section's right end (by the boundary) or the visible
// section's left end (by the toggle); several moves to one section keep their screen order.
// It first checks that the table agrees with the menu bar around every moved item, and fails
// rather than guesses.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "items/NativeMenuItem.h"
#include "layout/IdentityMatcher.h"
#include "layout/PlanSupport.h"
#include "layout/PositionAnchors.h"

namespace quorvane {

class StringTable;

class SectionPlanner {
  public:
    struct Inputs {
        const PositionTable& positions;
        const std::vector<NativeMenuItem>& items;
        // Moved item identifiers → `hidden` or `visible`.
        const std::map<std::string, NativeMenuSection>& changes;
        const std::set<std::string>& ownerNames;
        const std::optional<std::string>& bundleIdentifier;
        const StringTable& strings;
    };

    static PositionTable plan(const Inputs& inputs);

  private:
    struct Placed {
        const NativeMenuItem* item;
        double weight;
    };
    struct Move {
        const NativeMenuItem* item;
        plan::TableEntry key;
        NativeMenuSection target;
    };
    // The interval a section's moves are spread over.
    struct Span {
        double lower;
        double upper;
    };

    explicit SectionPlanner(const Inputs& inputs);
    PositionTable run();

    void collectRow();
    std::vector<Placed> placedInScreenOrder() const;
    void checkSides(const std::vector<Placed>& placed) const;
    void checkPeers(const std::vector<Placed>& placed) const;
    std::vector<Move> collectMoves() const;
    std::vector<double> remainingWeights(const std::vector<Move>& moves) const;
    PositionTable spreadMoves(const std::vector<Move>& moves,
                              const std::vector<double>& remaining) const;
    Span spanOf(NativeMenuSection section, const std::vector<double>& remaining) const;

    // The name a PlacementError about `item` carries.
    std::string titleOf(const NativeMenuItem& item) const;

    const Inputs& in_;
    PositionAnchors anchors_;
    std::vector<const NativeMenuItem*> row_;
    std::optional<Identities> identities_;
};

}  // namespace quorvane
