#pragma once

// What the position planners share: the checks of their inputs, a lookup of items by
// identifier, and weights in menu bar order.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Geometry.h"
#include "items/NativeMenuError.h"
#include "items/NativeMenuItem.h"
#include "layout/PositionAnchors.h"

namespace quorvane {

class StringTable;

namespace plan {

// One entry of the table; it stays put while the table lives.
using TableEntry = const PositionTable::value_type*;

[[noreturn]] void fail(NativeMenuError::Case which);

// Fails with `unverified` unless every weight is finite.
void requireFiniteWeights(const PositionTable& positions);

bool hasDistinctIdentifiers(std::span<const NativeMenuItem* const> items);
std::vector<const NativeMenuItem*> pointersTo(const std::vector<NativeMenuItem>& items);

// Finite left and right edges and middle height, and a positive size.
bool hasUsableFrame(const Rect& frame);

// The name a PlacementError carries: the item's presentation title.
std::string titleOf(const NativeMenuItem& item, const StringTable& strings);

// The representable double next to `value`, one step to the right (or left) in weights.
double stepRight(double value, WeightDirection direction);
double stepLeft(double value, WeightDirection direction);

// Weights sorted from the left end of the menu bar to the right.
std::vector<double> leftToRight(std::vector<double> weights, WeightDirection direction);

// Items by identifier; the first of a repeated identifier wins.
class ItemIndex {
  public:
    explicit ItemIndex(std::span<const NativeMenuItem* const> items);
    const NativeMenuItem* find(std::string_view id) const;
    bool contains(std::string_view id) const { return find(id) != nullptr; }

  private:
    std::vector<std::pair<std::string_view, const NativeMenuItem*>> items_;
};

}  // namespace plan
}  // namespace quorvane
