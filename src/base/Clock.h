#pragma once

// The monotonic clock of one run loop, and the book-keeping that lets virtual time move only
// when nothing else can happen first.
//
// RealClock: the steady clock. VirtualClock (tests, scripted runs): time stands still while any
// work is ready; the run loop moves it to the next timer, or to the earliest deadline of a thread
// blocked in waitUntil(), only when the loop is idle and every piece of off-thread work is either
// finished or blocked on the clock.
//
// Off-thread work is counted with workStarted()/workFinished(), and the thread running it is
// marked with a CountedThread (the worker pools do both). Only such a thread, or the loop thread,
// may block in waitUntil() on a virtual clock, and it then counts as waiting; whoever changes what
// it waits for calls notify() afterwards. Predicates given to waitUntil() run under the clock's
// lock: they must be cheap and must not take locks that are held while calling into the clock
// (read atomics).
//
// Each blocked thread, the loop thread too, sleeps on a condition variable of its own and is woken
// only when its deadline came or what it waits for holds; a plain sleep on real time just sleeps.
//
// Thread-safe.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/Time.h"

namespace quorvane {

class Clock {
  public:
    // What the run loop's idle wait does once nothing is ready and every off-thread job is
    // finished or blocked on the clock: answer `idle`, or (virtual clocks) move time on.
    enum class WhenIdle { answerIdle, moveTime };
    // What the run loop's idle wait ended with.
    enum class Wake { work, timerDue, idle };

    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    virtual ~Clock() = default;

    TimePoint now() const;
    // Whether time moves only when everything waits (tests, the simulated desktop's scripts).
    bool isVirtual() const { return mode_ == Mode::virtualTime; }

    // Blocks the calling thread until `ready()` holds or the deadline passes (no deadline: only
    // `ready()` ends the wait). Answers whether `ready()` held. On the loop thread of a virtual
    // clock the blocked loop itself moves time on, as a busy main thread would see it pass.
    bool waitUntil(std::optional<TimePoint> deadline, const std::function<bool()>& ready);
    void sleepFor(Duration duration);

    // Re-evaluates what blocked threads wait for, and wakes those (the run loop's too) whose
    // condition now holds.
    void notify();

    void workStarted();
    void workFinished();
    // The number of off-thread jobs started and not finished (safe in a clock condition).
    int activeWork() const;

    // Marks the calling thread, while it lives, as running work counted on `clock`.
    class CountedThread {
      public:
        explicit CountedThread(const Clock& clock) : previous_(countedOn_) { countedOn_ = &clock; }
        CountedThread(const CountedThread&) = delete;
        CountedThread& operator=(const CountedThread&) = delete;
        ~CountedThread() { countedOn_ = previous_; }

      private:
        const Clock* previous_;
    };

    // For the run loop: blocks until `hasWork()` holds or the next timer is due, or until
    // everything off the loop is idle, which `whenIdle` decides about. It answers `idle` when
    // asked to, or when nothing is left that could ever happen. `hasWork` runs under the clock's
    // lock, as the predicates of waitUntil() do, and is looked at again after notify() and after
    // each finished job.
    Wake waitForLoop(std::optional<TimePoint> nextTimer, const std::function<bool()>& hasWork,
                     WhenIdle whenIdle);

    // The loop thread; set by the run loop that owns this clock.
    void setLoopThread(std::thread::id id);

    // The earliest deadline of a thread blocked on the clock, if any.
    std::optional<TimePoint> earliestWaiterDeadline() const;

  protected:
    enum class Mode { real, virtualTime };

    explicit Clock(Mode mode);

    // Virtual clocks only: sets the time and releases the waiters whose deadline passed.
    void advanceTo(TimePoint time);

  private:
    struct Waiter {
        std::optional<TimePoint> deadline;
        const std::function<bool()>* ready;
        bool counted;
        std::condition_variable wake;
        bool released = false;
        bool readyWhenReleased = false;
    };
    // What, besides its condition and its timer, the loop thread waits for while it sleeps.
    enum class LoopWaits { nothing, onlyItsCondition, alsoIdleness };

    bool onLoopThread() const { return loopThread_.load() == std::this_thread::get_id(); }
    TimePoint nowLocked() const;
    void sleepOnRealTime(TimePoint deadline);
    bool waitOffLoop(std::optional<TimePoint> deadline, const std::function<bool()>& ready);
    bool blockOnLoopThread(std::optional<TimePoint> deadline, const std::function<bool()>& ready);
    // Sleeps as the loop thread until `condition` may hold, `until` (real clocks) comes, or
    // (`alsoIdleness`) everything off the loop is idle.
    void sleepAsLoopLocked(std::unique_lock<std::mutex>& lock,
                           const std::function<bool()>& condition, LoopWaits waits,
                           std::optional<TimePoint> until);
    // Counts the calling thread, running counted work, as blocked on the clock.
    void startWaitingLocked();
    // Wakes the sleeping loop when what it waits for holds.
    void wakeLoopIfDueLocked();
    bool offThreadBusyLocked() const { return active_ > waiting_; }
    // Moves virtual time to `target` and releases the waiters due by then.
    void moveTimeLocked(TimePoint target);
    void releaseLocked(Waiter& waiter, bool ready);
    void releaseReadyLocked();
    void releaseDueLocked();
    std::optional<TimePoint> earliestDeadlineLocked() const;

    // The clock whose counted work the calling thread runs.
    static thread_local const Clock* countedOn_;

    const Mode mode_;
    mutable std::mutex mutex_;
    TimePoint virtualNow_;
    // Written under the lock; read without it by conditions on the clock.
    std::atomic<int> active_ = 0;
    int waiting_ = 0;
    std::vector<Waiter*> waiters_;
    std::atomic<std::thread::id> loopThread_;
    std::condition_variable loopWake_;
    LoopWaits loopWaits_ = LoopWaits::nothing;
    const std::function<bool()>* loopCondition_ = nullptr;
};

class RealClock final : public Clock {
  public:
    RealClock() : Clock(Mode::real) {}
};

class VirtualClock final : public Clock {
  public:
    VirtualClock() : Clock(Mode::virtualTime) {}

    // Moves time forward (never back), releasing blocked threads whose deadline passed.
    void advanceTo(TimePoint time) { Clock::advanceTo(time); }
    void advanceBy(Duration duration) { advanceTo(saturatingAdd(now(), duration)); }
};

}  // namespace quorvane
