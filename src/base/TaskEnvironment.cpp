/*
 * Drives a run loop on a virtual clock by alternating two steps: run everything that is ready,
 * then jump the clock to the next event. An event is a loop timer or the deadline of a job waiting
 * on the clock, whichever is earlier. The background queue and the worker pool are created on
 * first use.
 */
#include "base/TaskEnvironment.h"

#include <algorithm>

namespace quorvane {

TaskEnvironment::TaskEnvironment() : loop_(clock_) {}

TaskEnvironment::~TaskEnvironment() {
    // The pool and the queue were given loop_, so they go while it still exists.
    workerPool_.reset();
    backgroundQueue_.reset();
}

SerialQueue& TaskEnvironment::backgroundQueue() {
    if (!backgroundQueue_) {
        backgroundQueue_ = std::make_unique<SerialQueue>(loop_, "background");
    }
    return *backgroundQueue_;
}

WorkerPool& TaskEnvironment::workerPool() {
    if (!workerPool_) {
        workerPool_ = std::make_unique<WorkerPool>(loop_, 8, "workers");
    }
    return *workerPool_;
}

void TaskEnvironment::runUntilIdle() {
    loop_.runUntilIdle();
}

void TaskEnvironment::fastForwardBy(Duration duration) {
    const TimePoint target = saturatingAdd(now(), duration);
    while (true) {
        loop_.runUntilIdle();
        const std::optional<TimePoint> next = nextEventTime();
        // An event due exactly at the target still runs. From 0 to 10 with timers at 4 and 12, the
        // clock stops at 4, then goes to 10, and the second timer stays pending.
        if (!next || *next > target) {
            clock_.advanceTo(target);
            loop_.runUntilIdle();
            return;
        }
        clock_.advanceTo(*next);
    }
}

bool TaskEnvironment::runUntil(const std::function<bool()>& done, Duration limit) {
    const TimePoint giveUp = saturatingAdd(now(), limit);
    while (!done()) {
        loop_.runUntilIdle();
        if (done()) {
            return true;
        }
        const std::optional<TimePoint> next = nextEventTime();
        if (!next || *next > giveUp) {
            // The clock stays at the last event reached; it is not moved on to giveUp.
            return false;
        }
        clock_.advanceTo(*next);
    }
    return true;
}

std::size_t TaskEnvironment::pendingTaskCount() const {
    return loop_.pendingTimerCount() + loop_.pendingWorkCount();
}

std::optional<Duration> TaskEnvironment::nextTaskDelay() const {
    if (auto next = loop_.nextTimerTime()) {
        return *next - now();
    }
    return std::nullopt;
}

std::optional<Duration> TaskEnvironment::nextEventDelay() const {
    if (auto next = nextEventTime()) {
        // A waiter's deadline may already have passed, so the delay is held at zero.
        return std::max(*next - now(), Duration::zero());
    }
    return std::nullopt;
}

std::optional<TimePoint> TaskEnvironment::nextEventTime() const {
    std::optional<TimePoint> next = loop_.nextTimerTime();
    if (auto waiter = clock_.earliestWaiterDeadline()) {
        next = next ? std::min(*next, *waiter) : *waiter;
    }
    return next;
}

}  // namespace quorvane
