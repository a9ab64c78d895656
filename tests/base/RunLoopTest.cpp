#include "base/RunLoop.h"

#include <gtest/gtest.h>

#include "base/TaskEnvironment.h"

namespace quorvane {
namespace {

class RunLoopTest : public testing::Test {
  protected:
    TaskEnvironment env;
};

TEST_F(RunLoopTest, RunUntilNeverMovesTimeOnceDoneHolds) {
    env.loop().postDelayed(seconds(1), [] {});
    // Comes true right after the loop first looked, as when a worker sets it and finishes while
    // the loop goes to wait.
    int looks = 0;
    const auto before = env.now();
    EXPECT_TRUE(env.loop().runUntil([&] { return looks++ > 0; }));
    EXPECT_EQ(env.now() - before, Duration::zero());
}

}  // namespace
}  // namespace quorvane
