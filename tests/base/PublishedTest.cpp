/*
 * Checks when Published calls its observers: after each set() or modify(), even with an unchanged
 * value, and no longer once the Subscription is reset.
 */
#include "base/Published.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quorvane {
namespace {

TEST(PublishedTest, NotifiesAfterEachChangeUntilUnsubscribed) {
    Published<int> folded(0);
    std::vector<int> seen;
    auto subscription = folded.observe([&](const int& value) { seen.push_back(value); });
    folded.set(1);
    folded.set(1);
    folded.modify([](int& value) { value += 2; });
    subscription.reset();
    folded.set(9);
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 3}));
    EXPECT_EQ(*folded, 9);
}

TEST(PublishedTest, AnObserverRemovedDuringANotificationIsNotCalled) {
    Published<int> value(0);
    std::optional<Subscription> second;
    int secondCalls = 0;
    // Relies on observers running in the order they subscribed: the first drops the second before
    // its turn comes.
    auto first = value.observe([&](const int&) { second.reset(); });
    second = value.observe([&](const int&) { ++secondCalls; });
    value.set(1);
    EXPECT_EQ(secondCalls, 0);
}

}  // namespace
}  // namespace quorvane
