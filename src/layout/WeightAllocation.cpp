/*
 * Finds new weights strictly between two existing ones. It first tries an even spread, which
 * leaves gaps between the new weights; when rounding makes those points collide, it walks one
 * representable double at a time from the left end. Each helper gives the full count or nothing.
 */
#include "layout/WeightAllocation.h"

#include <cmath>

#include "layout/PlanSupport.h"

namespace quorvane {

namespace {

// `count` points spread evenly between `a` and `b`; each must lie strictly right of the one
// before, or a narrow interval could give the same double twice.
std::optional<std::vector<double>> evenlySpread(double a, double b, std::size_t count,
                                                WeightDirection direction) {
    std::vector<double> values;
    values.reserve(count);
    double previous = a;
    for (std::size_t i = 1; i <= count; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(count + 1);
        // Works whichever end is larger. With a = 10, b = 20 and count = 3, t runs through 0.25,
        // 0.5 and 0.75, giving 12.5, 15 and 17.5.
        const double g = t * b + (1 - t) * a;
        if (!std::isfinite(g) || !isLeftOf(previous, g, direction) || !isLeftOf(g, b, direction)) {
            return std::nullopt;
        }
        values.push_back(g);
        previous = g;
    }
    return values;
}

std::optional<std::vector<double>> adjacentDoubles(double a, double b, std::size_t count,
                                                   WeightDirection direction) {
    std::vector<double> values;
    values.reserve(count);
    double previous = a;
    for (std::size_t i = 0; i < count; ++i) {
        previous = plan::stepRight(previous, direction);
        // Reaching b means the interval holds fewer than `count` doubles; a partial list is not
        // returned.
        if (!std::isfinite(previous) || !isLeftOf(previous, b, direction)) {
            return std::nullopt;
        }
        values.push_back(previous);
    }
    return values;
}

}  // namespace

std::optional<std::vector<double>> allocateWeights(double a, double b, std::size_t count,
                                                   WeightDirection direction) {
    // A count of 0 gives none, not an empty list.
    if (!std::isfinite(a) || !std::isfinite(b) || !isLeftOf(a, b, direction) || count == 0) {
        return std::nullopt;
    }
    if (auto values = evenlySpread(a, b, count, direction)) {
        return values;
    }
    return adjacentDoubles(a, b, count, direction);
}

}  // namespace quorvane
