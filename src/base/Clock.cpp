#include "base/Clock.h"

#include <algorithm>
#include <stdexcept>

namespace quorvane {
namespace {

std::optional<TimePoint> earlier(std::optional<TimePoint> a, std::optional<TimePoint> b) {
    if (!a) {
        return b;
    }
    if (!b) {
        return a;
    }
    return std::min(*a, *b);
}

}  // namespace

thread_local const Clock* Clock::countedOn_ = nullptr;

Clock::Clock(Mode mode) : mode_(mode), virtualNow_(TimePoint(seconds(1000))) {}

TimePoint Clock::now() const {
    if (mode_ == Mode::real) {
        return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
    }
    std::lock_guard lock(mutex_);
    return virtualNow_;
}

TimePoint Clock::nowLocked() const {
    if (mode_ == Mode::real) {
        return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
    }
    return virtualNow_;
}

void Clock::setLoopThread(std::thread::id id) {
    loopThread_ = id;
}

void Clock::sleepFor(Duration duration) {
    const TimePoint deadline = saturatingAdd(now(), duration);
    if (mode_ == Mode::real) {
        sleepOnRealTime(deadline);
        return;
    }
    waitUntil(deadline, [] { return false; });
}

void Clock::sleepOnRealTime(TimePoint deadline) {
    // Only its deadline can end it: the thread sleeps without the lock and a condition variable,
    // which would cost a second system call on waking.
    const bool counted = countedOn_ == this;
    if (counted) {
        std::lock_guard lock(mutex_);
        startWaitingLocked();
    }
    std::this_thread::sleep_until(deadline);
    if (counted) {
        std::lock_guard lock(mutex_);
        --waiting_;
    }
}

bool Clock::waitUntil(std::optional<TimePoint> deadline, const std::function<bool()>& ready) {
    if (mode_ == Mode::virtualTime && onLoopThread()) {
        return blockOnLoopThread(deadline, ready);
    }
    return waitOffLoop(deadline, ready);
}

bool Clock::waitOffLoop(std::optional<TimePoint> deadline, const std::function<bool()>& ready) {
    const bool counted = countedOn_ == this;
    if (mode_ == Mode::virtualTime && !counted) {
        // Time would move while it runs, or wait for it forever.
        throw std::logic_error("only counted work may block on a virtual clock");
    }
    std::unique_lock lock(mutex_);
    if (ready()) {
        return true;
    }
    if (deadline && nowLocked() >= *deadline) {
        return false;
    }
    if (counted) {
        startWaitingLocked();
    }
    Waiter waiter{deadline, &ready, counted, {}};
    waiters_.push_back(&waiter);
    while (!waiter.released) {
        if (mode_ == Mode::real && deadline) {
            // A real waiter's deadline passes by itself.
            if (waiter.wake.wait_until(lock, *deadline) == std::cv_status::timeout &&
                !waiter.released) {
                releaseLocked(waiter, ready());
            }
        } else {
            waiter.wake.wait(lock);
        }
    }
    std::erase(waiters_, &waiter);
    return waiter.readyWhenReleased;
}

bool Clock::blockOnLoopThread(std::optional<TimePoint> deadline,
                              const std::function<bool()>& ready) {
    std::unique_lock lock(mutex_);
    while (true) {
        if (ready()) {
            return true;
        }
        if (deadline && virtualNow_ >= *deadline) {
            return false;
        }
        if (offThreadBusyLocked()) {
            sleepAsLoopLocked(lock, ready, LoopWaits::alsoIdleness, std::nullopt);
            continue;
        }
        const auto target = earlier(deadline, earliestDeadlineLocked());
        if (!target) {
            return false;  // Nothing could ever make it ready.
        }
        moveTimeLocked(*target);
    }
}

Clock::Wake Clock::waitForLoop(std::optional<TimePoint> nextTimer,
                               const std::function<bool()>& hasWork, WhenIdle whenIdle) {
    std::unique_lock lock(mutex_);
    while (true) {
        if (hasWork()) {
            return Wake::work;
        }
        if (nextTimer && nowLocked() >= *nextTimer) {
            return Wake::timerDue;
        }
        const bool busy = offThreadBusyLocked();
        if (!busy && whenIdle == WhenIdle::answerIdle) {
            return Wake::idle;
        }
        if (mode_ == Mode::real) {
            // Real time passes by itself; moving it on, the loop looks only at work and timers.
            sleepAsLoopLocked(lock, hasWork,
                              whenIdle == WhenIdle::moveTime ? LoopWaits::onlyItsCondition
                                                             : LoopWaits::alsoIdleness,
                              nextTimer);
            continue;
        }
        if (busy) {
            sleepAsLoopLocked(lock, hasWork, LoopWaits::alsoIdleness, std::nullopt);
            continue;
        }
        const auto target = earlier(nextTimer, earliestDeadlineLocked());
        if (!target) {
            return Wake::idle;
        }
        moveTimeLocked(*target);
    }
}

void Clock::sleepAsLoopLocked(std::unique_lock<std::mutex>& lock,
                              const std::function<bool()>& condition, LoopWaits waits,
                              std::optional<TimePoint> until) {
    loopWaits_ = waits;
    loopCondition_ = &condition;
    if (until) {
        loopWake_.wait_until(lock, *until);
    } else {
        loopWake_.wait(lock);
    }
    loopWaits_ = LoopWaits::nothing;
    loopCondition_ = nullptr;
}

void Clock::wakeLoopIfDueLocked() {
    if (loopWaits_ == LoopWaits::nothing) {
        return;
    }
    if ((*loopCondition_)() || (loopWaits_ == LoopWaits::alsoIdleness && !offThreadBusyLocked())) {
        loopWake_.notify_one();
    }
}

void Clock::startWaitingLocked() {
    if (waiting_ >= active_) {
        throw std::logic_error("more threads would wait on the clock than work is counted");
    }
    ++waiting_;
    // The loop may be waiting for everything off the loop to be blocked.
    wakeLoopIfDueLocked();
}

void Clock::notify() {
    std::lock_guard lock(mutex_);
    releaseReadyLocked();
    wakeLoopIfDueLocked();
}

void Clock::workStarted() {
    std::lock_guard lock(mutex_);
    ++active_;
}

void Clock::workFinished() {
    std::lock_guard lock(mutex_);
    // Release whoever waited for this work before it stops counting, so that the loop never
    // sees a moment in which everything looks blocked on time.
    releaseReadyLocked();
    --active_;
    // What the loop waits for may be this very work, or what it changed.
    wakeLoopIfDueLocked();
}

int Clock::activeWork() const {
    return active_.load();
}

std::optional<TimePoint> Clock::earliestWaiterDeadline() const {
    std::lock_guard lock(mutex_);
    return earliestDeadlineLocked();
}

void Clock::advanceTo(TimePoint time) {
    std::lock_guard lock(mutex_);
    moveTimeLocked(time);
    if (loopWaits_ != LoopWaits::nothing) {
        loopWake_.notify_one();  // Its next timer may be due now.
    }
}

void Clock::moveTimeLocked(TimePoint target) {
    virtualNow_ = std::max(virtualNow_, target);
    releaseDueLocked();
}

void Clock::releaseLocked(Waiter& waiter, bool ready) {
    waiter.released = true;
    waiter.readyWhenReleased = ready;
    if (waiter.counted) {
        --waiting_;
    }
    // Still under the lock: the waiter cannot leave, and take its condition with it, before.
    waiter.wake.notify_one();
}

void Clock::releaseReadyLocked() {
    for (Waiter* waiter : waiters_) {
        if (!waiter->released && (*waiter->ready)()) {
            releaseLocked(*waiter, true);
        }
    }
}

void Clock::releaseDueLocked() {
    for (Waiter* waiter : waiters_) {
        if (!waiter->released && waiter->deadline && *waiter->deadline <= virtualNow_) {
            releaseLocked(*waiter, (*waiter->ready)());
        }
    }
}

std::optional<TimePoint> Clock::earliestDeadlineLocked() const {
    std::optional<TimePoint> earliest;
    for (const Waiter* waiter : waiters_) {
        if (!waiter->released) {
            earliest = earlier(earliest, waiter->deadline);
        }
    }
    return earliest;
}

}  // namespace quorvane
