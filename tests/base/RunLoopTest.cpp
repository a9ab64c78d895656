#include "base/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "base/Clock.h"
#include "base/HangWatchdog.h"
#include "base/TaskEnvironment.h"
#include "base/WorkerPool.h"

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

TEST_F(RunLoopTest, ActivityCountsWorkTimersAndWakeUps) {
    using Activity = RunLoop::Activity;
    RunLoop& loop = env.loop();
    loop.post([] {});
    loop.runUntilIdle();
    EXPECT_EQ(loop.activity(), (Activity{.workRun = 1})) << "ready work runs without a wait";

    loop.postDelayed(seconds(5), [] {});
    loop.postDelayed(seconds(9), [] {});
    const auto cancelled = loop.postDelayed(seconds(7), [] {});
    loop.cancelTimer(cancelled);
    bool last = false;
    loop.postDelayed(seconds(9), [&] { last = true; });
    EXPECT_TRUE(loop.runUntil([&] { return last; }));
    EXPECT_EQ(loop.activity(), (Activity{.workRun = 1, .timersFired = 3, .wakeUps = 2}))
        << "one wake for the timer at 5 s, one for both at 9 s; the cancelled one never fires";

    env.fastForwardBy(seconds(600));
    EXPECT_EQ(loop.activity(), (Activity{.workRun = 1, .timersFired = 3, .wakeUps = 2}))
        << "idle time wakes nothing";
}

// A loop that sleeps outside itself (on a window system's connection) learns of work posted
// from other threads through its wake-up; its own timers it learns of from nextEventDelay().
TEST_F(RunLoopTest, WorkPostedFromAnotherThreadCallsTheWakeUp) {
    RunLoop& loop = env.loop();
    std::atomic<int> wakes = 0;
    loop.setWakeUp([&] { ++wakes; });
    std::thread([&] { loop.post([] {}); }).join();
    EXPECT_EQ(wakes, 1);

    loop.postDelayed(seconds(2), [] {});
    EXPECT_EQ(wakes, 1) << "a timer set on the loop thread is the loop's own to know of";
    EXPECT_EQ(env.nextEventDelay(), seconds(2));

    loop.setWakeUp({});
    std::thread([&] { loop.post([] {}); }).join();
    EXPECT_EQ(wakes, 1) << "no wake-up once it is taken away";
    loop.runUntilIdle();
}

TEST_F(RunLoopTest, NextEventDelayCountsJobsWaitingOnTheClock) {
    std::atomic<bool> done = false;
    env.workerPool().submit([&] {
        env.clock().sleepFor(seconds(3));
        done = true;
    });
    env.runUntilIdle();
    EXPECT_EQ(env.nextTaskDelay(), std::nullopt) << "no timer";
    EXPECT_EQ(env.nextEventDelay(), seconds(3)) << "the sleeping job's deadline";

    env.loop().postDelayed(seconds(1), [] {});
    EXPECT_EQ(env.nextEventDelay(), seconds(1)) << "whichever comes first";
    env.fastForwardBy(seconds(3));
    EXPECT_TRUE(done);
    EXPECT_EQ(env.nextEventDelay(), std::nullopt) << "nothing left that could happen";
}

TEST(RunLoopQuitTest, QuitFromAnotherThreadEndsRunOnARealClock) {
    const test::HangWatchdog watchdog;
    RealClock clock;
    RunLoop loop(clock);
    std::atomic<bool> running = false;
    loop.post([&] { running = true; });
    std::thread quitter([&] {
        while (!running.load()) {
            std::this_thread::yield();
        }
        // Most likely asleep by now, with nothing else to wake it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        loop.quit();
    });
    loop.run();
    quitter.join();
    EXPECT_TRUE(running);
}

enum class ClockKind { virtualTime, real };

// What a job does once the loop sleeps in runUntil(), waiting for it.
enum class JobEvent {
    finishes,           // sets what the loop waits for and ends, without notify()
    notifiesAndGoesOn,  // sets it, calls notify(), and keeps running
    postsAndGoesOn,     // posts work that sets it, and keeps running
    sleepsOnTheClock,   // blocks on the clock twice first (idle each time on a virtual clock)
    movesTimeToATimer,  // moves the virtual clock to the loop's timer, which sets it
};

struct WakeCase {
    const char* name;
    ClockKind clock;
    JobEvent event;
};

void PrintTo(const WakeCase& tested, std::ostream* out) {
    *out << tested.name;
}

class LoopWakeTest : public testing::TestWithParam<WakeCase> {
  protected:
    LoopWakeTest() {
        if (GetParam().clock == ClockKind::real) {
            clock_ = std::make_unique<RealClock>();
        } else {
            auto clock = std::make_unique<VirtualClock>();
            virtualClock_ = clock.get();
            clock_ = std::move(clock);
        }
        loop_ = std::make_unique<RunLoop>(*clock_);
        queue_ = std::make_unique<SerialQueue>(*loop_, "job");
    }

    // First, so that it watches the teardown too.
    test::HangWatchdog watchdog_;
    std::unique_ptr<Clock> clock_;
    VirtualClock* virtualClock_ = nullptr;
    std::unique_ptr<RunLoop> loop_;
    std::unique_ptr<SerialQueue> queue_;
};

TEST_P(LoopWakeTest, TheSleepingLoopWakesForWhatItWaitsFor) {
    std::atomic<int> looks = 0;
    std::atomic<bool> done = false;
    std::atomic<bool> release = false;
    if (GetParam().event == JobEvent::movesTimeToATimer) {
        loop_->postDelayed(seconds(1), [&] { done = true; });
    }
    queue_->submit([&, event = GetParam().event] {
        // The loop looks once before its wait and once inside it, under the clock's lock, which
        // it keeps until it sleeps: from the second look on, the loop is asleep or about to be.
        while (looks.load() < 2) {
            std::this_thread::yield();
        }
        switch (event) {
            case JobEvent::finishes:
                done = true;
                return;
            case JobEvent::notifiesAndGoesOn:
                done = true;
                clock_->notify();
                break;
            case JobEvent::postsAndGoesOn:
                loop_->post([&] { done = true; });
                break;
            case JobEvent::sleepsOnTheClock:
                clock_->sleepFor(milliseconds(1));
                clock_->sleepFor(milliseconds(1));
                done = true;
                return;
            case JobEvent::movesTimeToATimer:
                virtualClock_->advanceBy(seconds(1));
                break;
        }
        while (!release.load()) {
            std::this_thread::yield();
        }
    });
    EXPECT_TRUE(loop_->runUntil([&] {
        ++looks;
        return done.load();
    }));
    release = true;
    loop_->runUntilIdle();
}

INSTANTIATE_TEST_SUITE_P(
    Events, LoopWakeTest,
    testing::Values(
        WakeCase{"virtualFinishes", ClockKind::virtualTime, JobEvent::finishes},
        WakeCase{"virtualNotifies", ClockKind::virtualTime, JobEvent::notifiesAndGoesOn},
        WakeCase{"virtualPosts", ClockKind::virtualTime, JobEvent::postsAndGoesOn},
        WakeCase{"virtualSleeps", ClockKind::virtualTime, JobEvent::sleepsOnTheClock},
        WakeCase{"virtualMovesTime", ClockKind::virtualTime, JobEvent::movesTimeToATimer},
        WakeCase{"realFinishes", ClockKind::real, JobEvent::finishes},
        WakeCase{"realNotifies", ClockKind::real, JobEvent::notifiesAndGoesOn},
        WakeCase{"realPosts", ClockKind::real, JobEvent::postsAndGoesOn},
        WakeCase{"realSleeps", ClockKind::real, JobEvent::sleepsOnTheClock}),
    [](const testing::TestParamInfo<WakeCase>& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace quorvane
