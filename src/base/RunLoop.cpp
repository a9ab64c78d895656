/*
 * Runs posted callbacks and timers one at a time through runOne(), and hands the thread to the
 * clock when neither has anything ready. run(), runUntilIdle() and runUntil() share that cycle;
 * they differ in the condition that ends the wait and in whether the clock may move time while
 * idle. The posted queue and the wake-up callback are guarded by postedMutex_, while the two timer
 * maps have no lock and rely on the thread checks.
 */
#include "base/RunLoop.h"

namespace quorvane {

RunLoop::RunLoop(Clock& clock) : clock_(clock) {
    clock_.setLoopThread(std::this_thread::get_id());
}

RunLoop::~RunLoop() {
    clock_.setLoopThread({});
}

void RunLoop::post(std::function<void()> work) {
    {
        std::lock_guard lock(postedMutex_);
        posted_.push_back(std::move(work));
        if (wakeUp_) {
            wakeUp_();
        }
    }
    // Comes after the queue's lock is released: notify() may look at the loop's wait condition,
    // which takes postedMutex_ itself through hasPostedWork().
    clock_.notify();
}

void RunLoop::setWakeUp(std::function<void()> wake) {
    thread_.check("RunLoop::setWakeUp");
    std::lock_guard lock(postedMutex_);
    wakeUp_ = std::move(wake);
}

RunLoop::TimerId RunLoop::postDelayed(Duration delay, std::function<void()> work) {
    thread_.check("RunLoop::postDelayed");
    // A negative delay counts as zero. The sequence breaks ties, so of two timers with the same
    // deadline and sequences 4 and 5, 4 sorts first.
    const TimerKey key{saturatingAdd(now(), std::max(delay, Duration::zero())), nextSequence_++};
    timers_.emplace(key, std::move(work));
    timerKeys_.emplace(key.sequence, key);
    return key.sequence;
}

void RunLoop::cancelTimer(TimerId id) {
    thread_.check("RunLoop::cancelTimer");
    const auto found = timerKeys_.find(id);
    if (found == timerKeys_.end()) {
        return;
    }
    // Reads the key out of `found`, so it must precede the erase that invalidates it.
    timers_.erase(found->second);
    timerKeys_.erase(found);
}

bool RunLoop::hasPostedWork() const {
    std::lock_guard lock(postedMutex_);
    return !posted_.empty();
}

bool RunLoop::runOne() {
    std::function<void()> work;
    {
        std::lock_guard lock(postedMutex_);
        if (!posted_.empty()) {
            work = std::move(posted_.front());
            posted_.pop_front();
        }
    }
    if (work) {
        ++activity_.workRun;
    } else if (!timers_.empty() && timers_.begin()->first.deadline <= now()) {
        auto node = timers_.extract(timers_.begin());
        timerKeys_.erase(node.key().sequence);
        work = std::move(node.mapped());
        ++activity_.timersFired;
    }
    if (!work) {
        return false;
    }
    // Runs unlocked and with its entry already removed, so the callback may post, set or cancel
    // timers, or throw, without disturbing the loop.
    work();
    return true;
}

bool RunLoop::waitForWork(const std::function<bool()>& ready, Clock::WhenIdle whenIdle) {
    const auto wake = clock_.waitForLoop(nextTimerTime(), ready, whenIdle);
    if (wake == Clock::Wake::idle) {
        return false;
    }
    ++activity_.wakeUps;
    return true;
}

void RunLoop::run() {
    thread_.check("RunLoop::run");
    // Lets a loop that was quit run again; a quit() made before this point is forgotten.
    quitRequested_ = false;
    while (!quitRequested_) {
        if (runOne()) {
            continue;
        }
        if (!waitForWork([this] { return quitRequested_ || hasPostedWork(); },
                         Clock::WhenIdle::moveTime)) {
            return;
        }
    }
}

void RunLoop::quit() {
    // Set before notifying, so that the woken wait condition sees it.
    quitRequested_ = true;
    clock_.notify();
}

void RunLoop::runUntilIdle() {
    thread_.check("RunLoop::runUntilIdle");
    while (true) {
        if (runOne()) {
            continue;
        }
        if (!waitForWork([this] { return hasPostedWork(); }, Clock::WhenIdle::answerIdle)) {
            return;
        }
    }
}

bool RunLoop::runUntil(const std::function<bool()>& done) {
    thread_.check("RunLoop::runUntil");
    while (!done()) {
        if (runOne()) {
            continue;
        }
        // Looked at again inside the wait, so that time never moves once it holds.
        if (!waitForWork([&] { return done() || hasPostedWork(); }, Clock::WhenIdle::moveTime)) {
            return done();
        }
    }
    return true;
}

std::size_t RunLoop::pendingTimerCount() const {
    thread_.check("RunLoop::pendingTimerCount");
    return timers_.size();
}

std::optional<TimePoint> RunLoop::nextTimerTime() const {
    thread_.check("RunLoop::nextTimerTime");
    if (timers_.empty()) {
        return std::nullopt;
    }
    return timers_.begin()->first.deadline;
}

RunLoop::Activity RunLoop::activity() const {
    thread_.check("RunLoop::activity");
    return activity_;
}

std::size_t RunLoop::pendingWorkCount() const {
    std::lock_guard lock(postedMutex_);
    return posted_.size();
}

}  // namespace quorvane
