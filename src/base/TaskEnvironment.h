#pragma once

// The test environment: a virtual clock and a run loop on the calling thread, with a background
// serial queue and a worker pool of eight threads for code that wants them. Time stands still
// until the test moves it; runUntilIdle() runs what is ready without moving it.
//
// Make it the first member of a fixture, so that it outlives everything that uses its loop.

#include <functional>
#include <memory>
#include <optional>

#include "base/Clock.h"
#include "base/RunLoop.h"
#include "base/Task.h"
#include "base/TaskHandle.h"
#include "base/WorkerPool.h"

namespace quorvane {

class TaskEnvironment {
  public:
    TaskEnvironment();
    ~TaskEnvironment();

    VirtualClock& clock() { return clock_; }
    RunLoop& loop() { return loop_; }
    SerialQueue& backgroundQueue();
    WorkerPool& workerPool();

    TimePoint now() const { return clock_.now(); }

    void runUntilIdle();
    // Moves time forward by `duration`, running everything that comes due on the way.
    void fastForwardBy(Duration duration);
    // Runs and moves time until `done` holds or `limit` of virtual time has passed; answers
    // whether `done` holds.
    bool runUntil(const std::function<bool()>& done, Duration limit = seconds(3600));

    std::size_t pendingTaskCount() const;
    // The delay until the next timer, if any.
    std::optional<Duration> nextTaskDelay() const;
    // The delay until anything can next happen without outside help: the next timer, or the
    // deadline of a job waiting on the clock. None: nothing will until work is posted.
    std::optional<Duration> nextEventDelay() const;

    TaskHandle start(Task<void> task) { return startTask(loop_, std::move(task)); }

  private:
    std::optional<TimePoint> nextEventTime() const;

    VirtualClock clock_;
    RunLoop loop_;
    std::unique_ptr<SerialQueue> backgroundQueue_;
    std::unique_ptr<WorkerPool> workerPool_;
};

}  // namespace quorvane
