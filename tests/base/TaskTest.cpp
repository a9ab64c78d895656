/*
 * Runs coroutine tasks on a test environment with a virtual clock and checks when they start,
 * where they resume, how cancellation reaches them and when their frames are freed. A typical test
 * starts a coroutine lambda, keeps the handle, drives the loop with `runUntilIdle` or
 * `fastForwardBy`, and then reads the locals the coroutine wrote. The handle owns the task, so
 * dropping it from outside ends the work. The lambda must be a named local that outlives the task,
 * because the coroutine reaches its captures through the lambda object. The last test covers
 * callbacks bound weakly to a target.
 */
#include "base/Task.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/AsyncResult.h"
#include "base/CheckCancellation.h"
#include "base/Sleep.h"
#include "base/TaskEnvironment.h"
#include "base/TaskHandle.h"
#include "base/WeakCallback.h"

namespace quorvane {
namespace {

class TaskTest : public testing::Test {
  protected:
    TaskEnvironment env;
};

// Both parameters are taken by value and so live in the coroutine frame; a reference could dangle
// by the time the sleep ends.
Task<int> answerAfter(Duration delay, int value) {
    co_await sleep(delay);
    co_return value;
}

TEST_F(TaskTest, TaskIsLazyAndStartsOnlyByBeingPosted) {
    bool ran = false;
    // The return type must be spelled out, since a coroutine's return type cannot be deduced.
    auto body = [&]() -> Task<void> {
        ran = true;
        co_return;
    };
    auto task = body();
    EXPECT_FALSE(ran);
    auto handle = env.start(std::move(task));
    EXPECT_FALSE(ran);  // Posted, not run inline.
    env.runUntilIdle();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(handle.isFinished());
}

TEST_F(TaskTest, ResumesOnTheLoopThreadAfterOffThreadWork) {
    const auto loopThread = std::this_thread::get_id();
    std::thread::id workThread;
    std::thread::id resumedOn;
    int result = 0;
    auto body = [&]() -> Task<void> {
        result = co_await env.backgroundQueue().run([&] {
            workThread = std::this_thread::get_id();
            return 42;
        });
        resumedOn = std::this_thread::get_id();
    };
    auto handle = env.start(body());
    // Also waits for the off-thread job and the resumption after it, as the result is checked
    // right away. The loop runs on the calling thread, which is why `loopThread` can be taken from
    // the test itself.
    env.runUntilIdle();
    EXPECT_EQ(result, 42);
    EXPECT_NE(workThread, loopThread);
    EXPECT_EQ(resumedOn, loopThread);
}

TEST_F(TaskTest, OffThreadFailurePassesThroughUnchanged) {
    std::string caught;
    auto body = [&]() -> Task<void> {
        try {
            // The job needs its `-> int`: a body that only throws would be deduced as returning
            // void.
            co_await env.backgroundQueue().run([]() -> int { throw std::runtime_error("disk"); });
        } catch (const std::runtime_error& error) {
            caught = error.what();
        }
    };
    auto handle = env.start(body());
    env.runUntilIdle();
    EXPECT_EQ(caught, "disk");
}

TEST_F(TaskTest, SleepWaitsForVirtualTimeAndNestedTasksReturnValues) {
    int result = 0;
    const auto started = env.now();
    TimePoint finished;
    auto body = [&]() -> Task<void> {
        result = co_await answerAfter(seconds(2), 7);
        finished = env.now();
    };
    auto handle = env.start(body());
    env.runUntilIdle();
    // Running until idle does not move the clock, so the task is still asleep here.
    EXPECT_EQ(result, 0);
    ASSERT_EQ(env.nextTaskDelay(), seconds(2));
    // Stops one millisecond short to show that the sleep does not end early; the next step
    // completes the two seconds exactly.
    env.fastForwardBy(seconds(1.999));
    EXPECT_EQ(result, 0);
    env.fastForwardBy(seconds(0.001));
    EXPECT_EQ(result, 7);
    EXPECT_EQ(finished - started, seconds(2));
}

TEST_F(TaskTest, CancellingASleepingTaskEndsTheSleepAtOnce) {
    bool sawCancellation = false;
    bool continuedAfterSleep = false;
    auto body = [&]() -> Task<void> {
        try {
            co_await sleep(seconds(60));
            continuedAfterSleep = true;
        } catch (const CancellationError&) {
            sawCancellation = true;
        }
    };
    auto handle = env.start(body());
    env.runUntilIdle();
    const auto before = env.now();
    handle.cancel();
    env.runUntilIdle();
    EXPECT_TRUE(sawCancellation);
    EXPECT_FALSE(continuedAfterSleep);
    EXPECT_EQ(env.now(), before);           // No time had to pass.
    EXPECT_EQ(env.pendingTaskCount(), 0u);  // The sleep's timer is gone too.
    EXPECT_TRUE(handle.isFinished());
    // The body caught the cancellation and returned normally, so there is no failure to keep.
    EXPECT_EQ(handle.failure(), nullptr);
}

TEST_F(TaskTest, CancellationReachesInnerTasksAndChecks) {
    std::vector<std::string> events;
    auto inner = [&]() -> Task<void> {
        co_await sleep(seconds(1));
        events.push_back("inner woke");
        checkCancellation();
        events.push_back("inner went on");
    };
    auto outer = [&]() -> Task<void> {
        try {
            co_await inner();
        } catch (const CancellationError&) {
            events.push_back("outer saw cancellation");
        }
    };
    auto handle = env.start(outer());
    env.runUntilIdle();
    // Cancel between the timer firing and the check: the check must throw.
    env.clock().advanceBy(seconds(1));
    // The sleep's time is up, but the loop has not run since, so the task is still waiting when it
    // is cancelled. The cancellation wins: the sleep itself throws, "inner woke" is not recorded,
    // and the error passes through the inner task to the outer one.
    handle.cancel();
    env.runUntilIdle();
    EXPECT_THAT(events, testing::ElementsAre("outer saw cancellation"));
}

TEST_F(TaskTest, SleepInACancelledTaskThrowsWithoutWaiting) {
    int sleeps = 0;
    auto body = [&]() -> Task<void> {
        try {
            co_await sleep(seconds(5));
        } catch (const CancellationError&) {
            ++sleeps;
        }
        try {
            co_await sleep(seconds(5));  // Still cancelled: ends at once again.
        } catch (const CancellationError&) {
            ++sleeps;
        }
    };
    auto handle = env.start(body());
    // The task is posted but has not begun. Cancelling does not drop it: the body still runs, and
    // each of its two sleeps throws.
    handle.cancel();
    env.runUntilIdle();
    EXPECT_EQ(sleeps, 2);
}

// A result made to end on cancellation ends its wait at once, whether the task was cancelled
// before or during it; any other waits for its outcome, which the task then sees.
TEST_F(TaskTest, OnlyAResultThatEndsOnCancelStopsWaitingWhenCancelled) {
    struct Case {
        EndsOnCancel ends;
        bool cancelFirst;
        const char* expected;
    };
    const Case cases[] = {
        {EndsOnCancel::yes, false, "cancelled before the outcome"},
        {EndsOnCancel::yes, true, "cancelled before the outcome"},
        {EndsOnCancel::no, false, "outcome, then cancelled"},
        {EndsOnCancel::no, true, "outcome, then cancelled"},
    };
    for (const Case& c : cases) {
        auto [result, completer] = makeAsyncResult<int>(c.ends);
        std::string seen;
        // The result comes in as a parameter so that it moves into the coroutine frame and lives
        // as long as the wait.
        auto body = [&seen](AsyncResult<int> awaited) -> Task<void> {
            try {
                co_await std::move(awaited);
                seen = isTaskCancelled() ? "outcome, then cancelled" : "outcome";
            } catch (const CancellationError&) {
                seen = "cancelled before the outcome";
            }
        };
        auto handle = env.start(body(std::move(result)));
        if (c.cancelFirst) {
            handle.cancel();
        }
        env.runUntilIdle();
        // This is the cancellation during the wait. Where the task was cancelled before it began,
        // it is a second call and must change nothing.
        handle.cancel();
        env.runUntilIdle();
        // For a result that ends on cancel the wait is already over, and this late outcome must
        // leave `seen` as it is. For the other kind this is what resumes the task, which then
        // finds itself cancelled.
        completer.succeed(7);
        env.runUntilIdle();
        EXPECT_EQ(seen, c.expected) << static_cast<int>(c.ends) << " " << c.cancelFirst;
    }
}

TEST_F(TaskTest, FailureOtherThanCancellationIsKeptByTheHandle) {
    auto body = []() -> Task<void> {
        co_await sleep(seconds(1));
        throw std::runtime_error("broken");
    };
    auto handle = env.start(body());
    // Covers both steps: the posted task starts and sets its timer, and the timer falls due at the
    // end of the same second.
    env.fastForwardBy(seconds(1));
    ASSERT_TRUE(handle.isFinished());
    // The exception does not escape through the loop; it stays in the handle until someone asks
    // for it.
    EXPECT_THROW(std::rethrow_exception(handle.failure()), std::runtime_error);
}

// Counts live frames through a guard object living in each frame.
struct FrameGuard {
    // Not meant to be copied: a copy would not raise the count, yet its destructor would lower it.
    // The counter must outlive every frame that holds a guard.
    explicit FrameGuard(int& live) : live_(live) { ++live_; }
    ~FrameGuard() { --live_; }
    int& live_;
};

// Owns a task made of its own member coroutines: `run` awaits `nested`, which sleeps, so two
// frames are alive while it waits. Both use `this` and must not outlive the object.
class Owner {
  public:
    Owner(RunLoop& loop, int& liveFrames, bool& ranAfterSleep)
        : liveFrames_(liveFrames), ranAfterSleep_(ranAfterSleep) {
        work_ = startTask(loop, run());
    }

  private:
    Task<void> nested() {
        FrameGuard guard(liveFrames_);
        co_await sleep(seconds(10));
        ranAfterSleep_ = true;
    }
    Task<void> run() {
        FrameGuard guard(liveFrames_);
        co_await nested();
        ranAfterSleep_ = true;
    }

    int& liveFrames_;
    bool& ranAfterSleep_;
    // Declared last and therefore destroyed first, so the coroutines end while the members they
    // use still exist.
    TaskHandle work_;
};

TEST_F(TaskTest, DestroyingAnOwnerCancelsItsTasksAndFreesTheirFrames) {
    int liveFrames = 0;
    bool ranAfterSleep = false;
    auto owner = std::make_unique<Owner>(env.loop(), liveFrames, ranAfterSleep);
    env.runUntilIdle();
    EXPECT_EQ(liveFrames, 2);
    owner.reset();
    EXPECT_EQ(liveFrames, 0);  // Freed at once, not at the next turn of the loop.
    // Goes well past the ten-second sleep, so a timer that survived the owner would fire here and
    // set the flag.
    env.fastForwardBy(seconds(20));
    EXPECT_FALSE(ranAfterSleep);
    EXPECT_EQ(env.pendingTaskCount(), 0u);
}

TEST_F(TaskTest, DestroyingAHandleWhileOffThreadWorkRunsDropsTheResult) {
    std::atomic<bool> release = false;
    bool resumed = false;
    auto body = [&]() -> Task<void> {
        co_await env.backgroundQueue().run([&] {
            while (!release) {
                std::this_thread::yield();
            }
        });
        resumed = true;
    };
    auto handle = std::make_unique<TaskHandle>(env.start(body()));
    // Waits until the job is really running, since a job still in the queue would only be skipped.
    // `runUntilIdle` would not do: it waits for the job, which spins until `release` is set
    // further down.
    env.loop().runUntil([&] { return env.clock().activeWork() == 1; });
    handle.reset();
    release = true;
    // Lets the job finish before the test returns, because it reads the local `release`. Its
    // result then finds no task to resume.
    env.runUntilIdle();
    EXPECT_FALSE(resumed);
}

TEST_F(TaskTest, ATaskMayClearItsOwnHandleAndGoOn) {
    TaskHandle field;
    int steps = 0;
    auto body = [&]() -> Task<void> {
        ++steps;
        // The assignment destroys the handle of the very task that is running. Unlike dropping a
        // handle from outside, this must neither free the frame nor cancel the sleep that follows.
        field = TaskHandle();  // As an owner clearing the field of the task that finishes.
        co_await sleep(seconds(1));
        ++steps;
    };
    field = env.start(body());
    env.fastForwardBy(seconds(1));
    EXPECT_EQ(steps, 2);
}

TEST_F(TaskTest, QueuedJobOfACancelledTaskIsSkipped) {
    std::atomic<bool> release = false;
    std::atomic<int> secondRan = 0;
    bool secondCancelled = false;
    auto first = [&]() -> Task<void> {
        co_await env.backgroundQueue().run([&] {
            while (!release) {
                std::this_thread::yield();
            }
        });
    };
    auto second = [&]() -> Task<void> {
        try {
            co_await env.backgroundQueue().run([&] { ++secondRan; });
        } catch (const CancellationError&) {
            secondCancelled = true;
        }
    };
    auto a = env.start(first());
    auto b = env.start(second());
    // The first job now spins and holds the queue, so the second one has not run when its task is
    // cancelled.
    env.loop().runUntil([&] { return env.clock().activeWork() == 1; });
    b.cancel();
    release = true;
    env.runUntilIdle();
    EXPECT_EQ(secondRan, 0);
    // The skipped job still ends the wait: the awaiting task gets a CancellationError instead of
    // hanging.
    EXPECT_TRUE(secondCancelled);
}

struct Target {
    int calls = 0;
};

TEST(WeakCallbackTest, DoesNothingOnceTheTargetIsGone) {
    auto target = std::make_shared<Target>();
    // The callback does not keep its target alive: the reset below destroys it although two
    // callbacks still refer to it.
    auto callback = weakly(target, [](Target& t, int amount) { t.calls += amount; });
    auto answer = weakly(target, [](Target& t) { return t.calls > 0; });
    callback(2);
    EXPECT_EQ(target->calls, 2);
    EXPECT_TRUE(answer());
    target.reset();
    callback(5);  // Must not crash or resurrect anything.
    // With the target gone a callback that returns a value gives a default one, here false, where
    // it gave true while `calls` was 2.
    EXPECT_FALSE(answer());
}

}  // namespace
}  // namespace quorvane
