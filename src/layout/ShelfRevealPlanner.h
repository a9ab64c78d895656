#pragma once

// Plans the temporary move that shows a hidden item for the shelf: one new weight for the
// item's key that places it just left of the clock (or of the rightmost entry), after every
// visible item there.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "items/NativeMenuItem.h"
#include "layout/PlanSupport.h"
#include "layout/PositionAnchors.h"

namespace quorvane {

class ShelfRevealPlanner {
  public:
    struct Inputs {
        const PositionTable& positions;
        const NativeMenuItem& item;
        // Every item of the shelf's reading.
        const std::vector<NativeMenuItem>& inventory;
        const std::set<std::string>& ownerNames;
        const std::optional<std::string>& bundleIdentifier;
    };

    // { item's key: new weight }.
    static PositionTable plan(const Inputs& inputs);

  private:
    explicit ShelfRevealPlanner(const Inputs& inputs) : in_(inputs) {}
    PositionTable run();

    void checkInputs() const;
    plan::TableEntry hiddenKeyOfItem() const;
    double targetWeight() const;
    double lowerNeighbour(double target) const;
    double weightBetween(double lower, double target) const;

    const Inputs& in_;
    PositionAnchors anchors_;
    std::vector<plan::TableEntry> others_;  // every other entry, left to right
};

}  // namespace quorvane
