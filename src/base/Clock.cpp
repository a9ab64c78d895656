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
    std::lock_guard lock(mutex_);
    loopThread_ = id;
}

bool Clock::onLoopThread() const {
    std::lock_guard lock(mutex_);
    return loopThread_ == std::this_thread::get_id();
}

bool Clock::waitUntil(std::optional<TimePoint> deadline, const std::function<bool()>& ready) {
    const bool loopThread = onLoopThread();
    if (mode_ == Mode::virtualTime && loopThread) {
        return blockOnLoopThread(deadline, ready);
    }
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
    if (counted && waiting_ >= active_) {
        throw std::logic_error("more threads would wait on the clock than work is counted");
    }
    Waiter waiter{deadline, &ready, counted};
    waiters_.push_back(&waiter);
    if (waiter.counted) {
        ++waiting_;
    }
    changed_.notify_all();
    while (!waiter.released) {
        if (mode_ == Mode::real && deadline) {
            if (changed_.wait_until(lock, *deadline) == std::cv_status::timeout &&
                !waiter.released) {
                waiter.released = true;
                waiter.readyWhenReleased = ready();
                if (waiter.counted) {
                    --waiting_;
                }
            }
        } else {
            changed_.wait(lock);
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
            changed_.wait(lock);
            continue;
        }
        const auto target = earlier(deadline, earliestDeadlineLocked());
        if (!target) {
            return false;  // Nothing could ever make it ready.
        }
        virtualNow_ = std::max(virtualNow_, *target);
        releaseDueLocked();
        changed_.notify_all();
    }
}

void Clock::notify() {
    std::lock_guard lock(mutex_);
    releaseReadyLocked();
    changed_.notify_all();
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
    changed_.notify_all();
}

int Clock::activeWork() const {
    return active_.load();
}

int Clock::waitingWork() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

Clock::Wake Clock::waitForLoop(std::optional<TimePoint> nextTimer,
                               const std::function<bool()>& hasWork, bool advance) {
    std::unique_lock lock(mutex_);
    while (true) {
        if (hasWork()) {
            return Wake::work;
        }
        if (nextTimer && nowLocked() >= *nextTimer) {
            return Wake::timerDue;
        }
        const bool busy = offThreadBusyLocked();
        if (!busy && !advance) {
            return Wake::idle;
        }
        if (busy || mode_ == Mode::real) {
            // Real waiters time out by themselves; virtual time waits for the busy threads.
            // Either way something changed: the caller looks again.
            if (mode_ == Mode::real && nextTimer) {
                changed_.wait_until(lock, *nextTimer);
            } else {
                changed_.wait(lock);
            }
            return Wake::changed;
        }
        const auto target = earlier(nextTimer, earliestDeadlineLocked());
        if (!target) {
            return Wake::idle;
        }
        virtualNow_ = std::max(virtualNow_, *target);
        releaseDueLocked();
        changed_.notify_all();
    }
}

std::optional<TimePoint> Clock::earliestWaiterDeadline() const {
    std::lock_guard lock(mutex_);
    return earliestDeadlineLocked();
}

void Clock::advanceTo(TimePoint time) {
    std::lock_guard lock(mutex_);
    if (time > virtualNow_) {
        virtualNow_ = time;
    }
    releaseDueLocked();
    changed_.notify_all();
}

void Clock::releaseReadyLocked() {
    for (Waiter* waiter : waiters_) {
        if (!waiter->released && (*waiter->ready)()) {
            waiter->released = true;
            waiter->readyWhenReleased = true;
            if (waiter->counted) {
                --waiting_;
            }
        }
    }
}

void Clock::releaseDueLocked() {
    for (Waiter* waiter : waiters_) {
        if (!waiter->released && waiter->deadline && *waiter->deadline <= virtualNow_) {
            waiter->released = true;
            waiter->readyWhenReleased = (*waiter->ready)();
            if (waiter->counted) {
                --waiting_;
            }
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
