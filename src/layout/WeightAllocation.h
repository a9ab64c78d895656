#pragma once

// New weights strictly inside an interval of the position table: evenly spread where the
// interval allows it, else the representable doubles right after its left end.

#include <cstddef>
#include <optional>
#include <vector>

#include "layout/PositionAnchors.h"

namespace quorvane {

// `count` weights strictly between `a` and `b` (a left of b in `direction`), running left to
// right; none when `count` distinct doubles do not fit.
std::optional<std::vector<double>> allocateWeights(double a, double b, std::size_t count,
                                                   WeightDirection direction);

}  // namespace quorvane
