/*
 * Checks how a remembered left-to-right order of keys takes in new keys and follows a drop on the
 * bar.
 */
#include "sim/menubar/KeptOrder.h"

#include <gtest/gtest.h>

namespace quorvane::sim::test {
namespace {

using Keys = std::vector<std::string>;

TEST(KeptOrderTest, KeysJoinAtTheLeftEndAsListedOrEachFurtherLeft) {
    KeptOrder listed({"a", "b"});
    // The known "a" and the second "x" are skipped; x and y go in front as one block. Further
    // below, eachFurtherLeft puts x in front first and then y before it.
    listed.join({"x", "a", "y", "x"}, KeptOrder::Joining::asListed);
    EXPECT_EQ(listed.keys(), (Keys{"x", "y", "a", "b"}));

    KeptOrder joined({"a", "b"});
    joined.join({"x", "a", "y"}, KeptOrder::Joining::eachFurtherLeft);
    EXPECT_EQ(joined.keys(), (Keys{"y", "x", "a", "b"}));
}

TEST(KeptOrderTest, DropLandsBeforeTheFirstItemWhoseMiddleLiesRightOfIt) {
    // On the bar: a 0–100, b 100–200, c 200–300, then the fixed clock 300–400.
    const std::vector<KeptOrder::Shown> shown = {
        {"a", Rect(0, 0, 100, 24), false},
        {"b", Rect(100, 0, 100, 24), false},
        {"c", Rect(200, 0, 100, 24), false},
        {"clock", Rect(300, 0, 100, 24), true},
    };
    const struct {
        const char* name;
        double x;
        Keys expected;
    } cases[] = {
        {"left of everything", 10, {"hidden", "d", "a", "b", "c", "clock"}},
        {"between b and c", 180, {"hidden", "a", "b", "d", "c", "clock"}},
        {"on the clock", 390, {"hidden", "a", "b", "c", "d", "clock"}},
        {"past the right end", 900, {"hidden", "a", "b", "c", "d", "clock"}},
    };
    for (const auto& c : cases) {
        // "d" was dragged from the right of c; "hidden" is kept but not shown.
        KeptOrder order({"hidden", "a", "b", "c", "d", "clock"});
        // The middles are 50, 150, 250 and 350. At 180 the first one to the right is c's, so d
        // goes before c; at 390 the fixed clock still keeps d on its left.
        order.drop("d", c.x, shown);
        EXPECT_EQ(order.keys(), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace quorvane::sim::test
