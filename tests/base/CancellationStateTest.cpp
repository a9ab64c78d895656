/*
 * Checks which callbacks a cancellation runs: those still registered, once each and in the order
 * they were added.
 */
#include "base/CancellationState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvane {
namespace {

TEST(CancellationStateTest, RunsEachLiveCallbackOnceInOrder) {
    auto state = std::make_shared<CancellationState>();
    std::vector<std::string> ran;
    auto first = state->onCancel([&] { ran.push_back("first"); });
    auto dropped = state->onCancel([&] { ran.push_back("dropped"); });
    auto last = state->onCancel([&] { ran.push_back("last"); });
    dropped.reset();
    state->cancel();
    // The second call must not run the callbacks again, and a callback registered after it must
    // not run either.
    state->cancel();
    auto late = state->onCancel([&] { ran.push_back("late"); });
    EXPECT_TRUE(state->isCancelled());
    EXPECT_THAT(ran, testing::ElementsAre("first", "last"));
}

TEST(CancellationStateTest, ACallbackThatDropsALaterRegistrationStopsIt) {
    // As when cancelling one awaiter destroys the frame that holds another one's registration:
    // the other's callback would run on a destroyed object.
    auto state = std::make_shared<CancellationState>();
    std::vector<std::string> ran;
    // Declared ahead of both callbacks because the first one captures it by reference. It is
    // filled only afterwards, which puts "second" behind "first" in the running order.
    std::optional<CancellationState::Registration> second;
    auto first = state->onCancel([&] {
        ran.push_back("first");
        second.reset();
    });
    second = state->onCancel([&] { ran.push_back("second"); });
    state->cancel();
    EXPECT_THAT(ran, testing::ElementsAre("first"));
}

}  // namespace
}  // namespace quorvane
