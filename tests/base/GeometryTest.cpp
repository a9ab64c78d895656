/*
 * Checks that a rectangle includes its minimum edges but not its maximum ones.
 */
#include "base/Geometry.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(RectTest, ContainsExcludesMaximumEdges) {
    const Rect rect(10, 20, 30, 40);
    struct Case {
        Point point;
        bool inside;
    };
    // The rectangle covers x from 10 up to 40 and y from 20 up to 60.
    const Case cases[] = {
        {{10, 20}, true},  {{39.999, 59.999}, true}, {{40, 30}, false},
        {{20, 60}, false}, {{9.999, 30}, false},     {{20, 19.999}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rect.contains(c.point), c.inside) << c.point;
    }
    // With no extent, even its own origin lies outside.
    EXPECT_FALSE(Rect(5, 5, 0, 0).contains({5, 5}));
}

}  // namespace
}  // namespace quorvane
