#include "base/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/Task.h"
#include "base/TaskEnvironment.h"

namespace quorvane {
namespace {

// Watches a teardown on the loop thread. Should it not finish by itself within a generous real
// time, the watchdog keeps moving the virtual clock from outside, which releases the sleepers, so
// that a hang shows as a failed expectation rather than as the test's timeout.
class TeardownWatchdog {
  public:
    static constexpr auto limit = std::chrono::seconds(10);

    explicit TeardownWatchdog(VirtualClock& clock)
        : thread_([this, &clock] {
              std::unique_lock lock(mutex_);
              std::chrono::milliseconds wait = limit;
              while (!dismissed_changed_.wait_for(lock, wait, [this] { return dismissed_; })) {
                  fired_ = true;
                  wait = std::chrono::milliseconds(10);
                  lock.unlock();
                  clock.advanceBy(seconds(3600));
                  lock.lock();
              }
          }) {}
    TeardownWatchdog(const TeardownWatchdog&) = delete;
    TeardownWatchdog& operator=(const TeardownWatchdog&) = delete;
    ~TeardownWatchdog() { dismiss(); }

    // Stops watching; answers whether the watchdog had to move time.
    bool dismiss() {
        {
            std::lock_guard lock(mutex_);
            dismissed_ = true;
        }
        dismissed_changed_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
        return fired_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable dismissed_changed_;
    bool dismissed_ = false;
    std::atomic<bool> fired_ = false;
    std::thread thread_;
};

// g++ 12 destroys a lambda temporary with captures twice when it is made inside `co_await`:
// run() takes a named job, or a temporary that needs no destructor.
template <class F>
concept Runnable = requires(WorkerPool& pool, F&& job) {
    pool.run(std::forward<F>(job));
};
using OwningJob = decltype([text = std::string("owned")] { return text.size(); });
struct ReferringJob {  // as a lambda capturing by reference
    int* counter;
    int operator()() const { return ++*counter; }
};
static_assert(!Runnable<OwningJob>, "a temporary that owns its captures");
static_assert(Runnable<OwningJob&> && Runnable<const OwningJob&>, "a named job");
static_assert(Runnable<ReferringJob>, "a temporary without a destructor");

TEST(WorkerPoolTest, RunCopiesANamedJobAndResumesWithItsResult) {
    TaskEnvironment env;
    std::size_t length = 0;
    auto job = [text = std::string("kept")] { return text.size(); };
    auto body = [&]() -> Task<void> { length = co_await env.backgroundQueue().run(job); };
    auto handle = env.start(body());
    env.runUntilIdle();
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(job(), 4u);  // The caller's job is left as it was.
}

TEST(WorkerPoolTest, AFailingJobFailsOnTheLoopAndLeavesThePoolWorking) {
    TaskEnvironment env;
    env.backgroundQueue().submit([] { throw std::runtime_error("job failed"); });
    try {
        env.runUntilIdle();
        ADD_FAILURE() << "the failure did not reach the loop";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "job failed");
    }
    env.runUntilIdle();
    EXPECT_EQ(env.clock().activeWork(), 0);
    std::atomic<bool> ranAfter = false;
    env.backgroundQueue().submit([&] { ranAfter = true; });
    env.runUntilIdle();
    EXPECT_TRUE(ranAfter);
}

class WorkerPoolShutdownTest : public testing::Test {
  protected:
    // Destroys `pool` on the loop thread under the watchdog.
    void expectTeardownFinishesByItself(std::unique_ptr<WorkerPool> pool) {
        TeardownWatchdog watchdog(env.clock());
        pool.reset();
        EXPECT_FALSE(watchdog.dismiss()) << "the teardown needed time moved from outside";
    }

    TaskEnvironment env;
};

TEST_F(WorkerPoolShutdownTest, DestroyingAPoolWhileAJobSleepsOnTheVirtualClockFinishes) {
    auto pool = std::make_unique<WorkerPool>(env.loop(), 2, "sleepers");
    std::atomic<bool> woke = false;
    pool->submit([&] {
        env.clock().sleepFor(seconds(30));
        woke = true;
    });
    env.runUntilIdle();  // The job is asleep now.
    const auto before = env.now();
    expectTeardownFinishesByItself(std::move(pool));
    EXPECT_TRUE(woke);
    // The running job ran to its end on virtual time, as if the loop thread had waited.
    EXPECT_EQ(env.now() - before, seconds(30));
}

TEST_F(WorkerPoolShutdownTest, DestroyingAQueueWhoseJobWaitsForSleepingProbesFinishes) {
    // The shape of a menu bar reading: a serial job waits without a deadline for probes on
    // another pool, and the probes sleep on the clock.
    auto probes = std::make_unique<WorkerPool>(env.loop(), 2, "probes");
    auto queue = std::make_unique<SerialQueue>(env.loop(), "reader");
    std::atomic<int> finishedProbes = 0;
    std::atomic<bool> readingEnded = false;
    queue->submit([&] {
        for (int i = 0; i < 3; ++i) {
            probes->submit([&] {
                env.clock().sleepFor(seconds(0.5));
                ++finishedProbes;
                env.clock().notify();
            });
        }
        env.clock().waitUntil(std::nullopt, [&] { return finishedProbes.load() == 3; });
        readingEnded = true;
    });
    env.runUntilIdle();
    expectTeardownFinishesByItself(std::move(queue));
    EXPECT_TRUE(readingEnded);
    EXPECT_EQ(finishedProbes, 3);
}

TEST(WorkerPoolDeathTest, DestroyingAPoolWhoseJobWaitsForWhatNothingCanBringStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            // Should the pool hang instead, the child ends quietly, which fails the expectation.
            std::thread([] {
                std::this_thread::sleep_for(TeardownWatchdog::limit);
                std::_Exit(0);
            }).detach();
            TaskEnvironment env;
            auto pool = std::make_unique<WorkerPool>(env.loop(), 1, "stuck");
            pool->submit([&] { env.clock().waitUntil(std::nullopt, [] { return false; }); });
            env.runUntilIdle();
            pool.reset();
        },
        "\"stuck\" destroyed while its jobs wait for what nothing can bring");
}

}  // namespace
}  // namespace quorvane
