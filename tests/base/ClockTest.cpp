#include "base/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/HangWatchdog.h"
#include "base/TaskEnvironment.h"

namespace quorvane {
namespace {

class VirtualTimeTest : public testing::Test {
  protected:
    test::HangWatchdog watchdog;  // first, so that it watches the teardown too
    TaskEnvironment env;
};

TEST_F(VirtualTimeTest, TimeStandsStillWhileOffThreadWorkIsRunning) {
    std::atomic<bool> release = false;
    std::atomic<bool> timerFired = false;
    env.loop().postDelayed(seconds(1), [&] { timerFired = true; });
    env.backgroundQueue().submit([&] {
        while (!release) {
            std::this_thread::yield();
        }
    });
    const auto start = env.now();
    // The loop is idle but work is outstanding: time must not jump to the timer.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(env.clock().now(), start);
        EXPECT_FALSE(timerFired);
        release = true;
    });
    EXPECT_TRUE(env.loop().runUntil([&] { return timerFired.load(); }));
    releaser.join();
    EXPECT_EQ(env.now() - start, seconds(1));
}

TEST_F(VirtualTimeTest, JumpsToTheNextTimerOnlyWhenIdle) {
    std::vector<int> order;
    env.loop().postDelayed(seconds(3), [&] { order.push_back(3); });
    env.loop().postDelayed(seconds(1), [&] {
        order.push_back(1);
        env.loop().post([&] { order.push_back(10); });  // Posted work goes before due timers.
    });
    env.loop().postDelayed(seconds(1), [&] { order.push_back(2); });
    const auto start = env.now();
    env.runUntilIdle();
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(env.now(), start);
    env.loop().run();
    EXPECT_EQ(order, (std::vector<int>{1, 10, 2, 3}));
    EXPECT_EQ(env.now() - start, seconds(3));
}

TEST_F(VirtualTimeTest, WorkersBlockedOnTheClockLetTimeAdvance) {
    // Nine jobs that each take one second of virtual time on eight threads: the ninth can only
    // start once one of the first eight has finished.
    std::mutex mutex;
    std::vector<Duration> startedAt;
    std::atomic<int> finished = 0;
    const auto start = env.now();
    for (int i = 0; i < 9; ++i) {
        env.workerPool().submit([&] {
            {
                std::lock_guard lock(mutex);
                startedAt.push_back(env.clock().now() - start);
            }
            env.clock().sleepFor(seconds(1));
            ++finished;
        });
    }
    EXPECT_TRUE(env.loop().runUntil([&] { return finished == 9; }));
    std::sort(startedAt.begin(), startedAt.end());
    ASSERT_EQ(startedAt.size(), 9u);
    EXPECT_EQ(startedAt[7], seconds(0));
    EXPECT_EQ(startedAt[8], seconds(1));
    env.runUntilIdle();
    EXPECT_EQ(env.now() - start, seconds(2));
}

TEST_F(VirtualTimeTest, AWaiterIsReleasedByWhatItWaitsForBeforeItsDeadline) {
    std::atomic<bool> flag = false;
    std::atomic<bool> sawFlag = false;
    std::atomic<bool> done = false;
    const auto start = env.now();
    TimePoint releasedAt;
    env.workerPool().submit([&] {
        sawFlag =
            env.clock().waitUntil(env.clock().now() + seconds(4), [&] { return flag.load(); });
        releasedAt = env.clock().now();
        done = true;
    });
    env.workerPool().submit([&] {
        env.clock().sleepFor(seconds(1));
        flag = true;
        env.clock().notify();
    });
    EXPECT_TRUE(env.loop().runUntil([&] { return done.load(); }));
    EXPECT_TRUE(sawFlag);
    EXPECT_EQ(releasedAt - start, seconds(1));
}

TEST_F(VirtualTimeTest, AReleasedWaiterCountsAsWaitingNoLonger) {
    // Released again before it could leave, a waiter would stop counting twice: the clock would
    // then take finished work for running, and the last runUntilIdle() would never return.
    enum class ReleasedBy { itsCondition, itsDeadline };
    for (int round = 0; round < 10; ++round) {
        const auto by = round % 2 == 0 ? ReleasedBy::itsCondition : ReleasedBy::itsDeadline;
        std::atomic<bool> ready = false;
        std::atomic<bool> left = false;
        const auto deadline = env.now() + seconds(1);
        env.workerPool().submit([&] {
            env.clock().waitUntil(deadline, [&] { return ready.load(); });
            left = true;
        });
        env.runUntilIdle();  // The job is blocked on the clock now.
        ready = by == ReleasedBy::itsCondition;
        // Releases it over and over until it has left: the loop thread wins the lock now and then.
        while (!left.load()) {
            if (by == ReleasedBy::itsCondition) {
                env.clock().notify();
            } else {
                env.clock().advanceTo(deadline);
            }
        }
        env.runUntilIdle();
        EXPECT_EQ(env.clock().activeWork(), 0);
    }
}

TEST_F(VirtualTimeTest, ABlockedLoopThreadMovesTimeItself) {
    const auto start = env.now();
    env.clock().sleepFor(seconds(0.35));
    EXPECT_EQ(env.now() - start, seconds(0.35));
}

TEST_F(VirtualTimeTest, WhatWaitsForeverNeverComesDue) {
    bool timerRan = false;
    // The sleeper ends only at the environment's teardown, after this body.
    auto workerWoke = std::make_shared<std::atomic<bool>>(false);
    env.loop().postDelayed(seconds(1e300), [&] { timerRan = true; });
    env.workerPool().submit([&clock = env.clock(), workerWoke] {
        clock.sleepFor(seconds(std::numeric_limits<double>::infinity()));
        *workerWoke = true;
    });
    env.fastForwardBy(seconds(3600));
    EXPECT_FALSE(timerRan);
    EXPECT_FALSE(*workerWoke);
}

// Threads that must not block on a virtual clock: counted as waiting, they would let time move
// while counted work still runs.
struct UncountedCase {
    const char* name;
    bool markedAsCounted;  // marked as counted work that nobody counted
};

void PrintTo(const UncountedCase& tested, std::ostream* out) {
    *out << tested.name;
}

class UncountedWaiterTest : public testing::TestWithParam<UncountedCase> {
  protected:
    TaskEnvironment env;
};

TEST_P(UncountedWaiterTest, IsRefused) {
    enum Outcome { pending, slept, refused };
    std::atomic<Outcome> outcome = pending;
    std::thread outsider([&] {
        std::optional<Clock::CountedThread> marked;
        if (GetParam().markedAsCounted) {
            marked.emplace(env.clock());
        }
        try {
            env.clock().sleepFor(seconds(1));
            outcome = slept;
        } catch (const std::logic_error&) {
            outcome = refused;
        }
    });
    // Were it let in, the idle loop would move time to its deadline.
    while (outcome == pending) {
        env.loop().runUntil([&] { return outcome != pending; });
    }
    outsider.join();
    EXPECT_EQ(outcome, refused);
}

INSTANTIATE_TEST_SUITE_P(Threads, UncountedWaiterTest,
                         testing::Values(UncountedCase{"unmarked", false},
                                         UncountedCase{"markedButNotCounted", true}),
                         [](const testing::TestParamInfo<UncountedCase>& tested) {
                             return std::string(tested.param.name);
                         });

TEST(SerialQueueTest, NeverRunsTwoJobsAtOnce) {
    RealClock clock;
    RunLoop loop(clock);
    std::atomic<int> running = 0;
    std::atomic<int> maxRunning = 0;
    std::atomic<int> done = 0;
    std::vector<int> order;
    {
        SerialQueue queue(loop, "serial");
        for (int i = 0; i < 50; ++i) {
            queue.submit([&, i] {
                const int now = ++running;
                maxRunning = std::max(maxRunning.load(), now);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                order.push_back(i);
                --running;
                ++done;
            });
        }
        loop.runUntil([&] { return done == 50; });
    }
    EXPECT_EQ(maxRunning, 1);
    ASSERT_EQ(order.size(), 50u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

}  // namespace
}  // namespace quorvane
