/*
 * Checks that converting seconds and adding to a time point clamp at the ends of the range instead
 * of overflowing.
 */
#include "base/Time.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorvane {
namespace {

TEST(TimeTest, SecondsHoldsWhatDoesNotFitAtTheEndsOfTheRange) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // 9.2e9 seconds is 9.2e18 nanoseconds, just under the 64-bit limit of about 9.22e18, while
    // 9.3e9 is past it and clamps. NaN has no nearer end and gives zero.
    const struct {
        double value;
        Duration expected;
    } cases[] = {
        {1.5, Duration(1'500'000'000)},
        {-0.25, Duration(-250'000'000)},
        {9.2e9, Duration(9'200'000'000'000'000'000)},  // within nanoseconds' range
        {9.3e9, Duration::max()},
        {1e300, Duration::max()},
        {infinity, Duration::max()},
        {-1e300, Duration::min()},
        {-infinity, Duration::min()},
        {std::numeric_limits<double>::quiet_NaN(), Duration::zero()},
    };
    for (const auto& tested : cases) {
        EXPECT_EQ(seconds(tested.value), tested.expected) << tested.value;
    }
}

TEST(TimeTest, SaturatingAddStopsAtTheEndsOfTheClock) {
    const TimePoint now(seconds(1000));
    // The plain sum comes first: 1000 + 2 = 1002, so clamping leaves ordinary values alone.
    EXPECT_EQ(saturatingAdd(now, seconds(2)), TimePoint(seconds(1002)));
    EXPECT_EQ(saturatingAdd(now, Duration::max()), TimePoint::max());
    EXPECT_EQ(saturatingAdd(TimePoint(seconds(-1000)), Duration::min()), TimePoint::min());
}

}  // namespace
}  // namespace quorvane
