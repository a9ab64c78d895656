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
// lock: they must be cheap and must not take locks that are held while calling into the clock (read
// atomics).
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
    enum class Mode { real, virtualTime };

    // What the run loop's idle wait ended with.
    enum class Wake { work, timerDue, changed, idle };

    explicit Clock(Mode mode);
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    virtual ~Clock() = default;

    Mode mode() const { return mode_; }
    TimePoint now() const;

    // Blocks the calling thread until `ready()` holds or the deadline passes (no deadline: only
    // `ready()` ends the wait). Answers whether `ready()` held. On the loop thread of a virtual
    // clock the blocked loop itself moves time on, as a busy main thread would see it pass.
    bool waitUntil(std::optional<TimePoint> deadline, const std::function<bool()>& ready);
    void sleepUntil(TimePoint deadline) {
        waitUntil(deadline, [] { return false; });
    }
    void sleepFor(Duration duration) { sleepUntil(saturatingAdd(now(), duration)); }

    // Re-evaluates what blocked threads wait for and wakes the run loop.
    void notify();

    void workStarted();
    void workFinished();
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
    // The number of off-thread jobs started and not finished (safe in a clock condition), and how
    // many of them are blocked on the clock.
    int activeWork() const;
    int waitingWork() const;

    // For the run loop: blocks until `hasWork()` holds, the next timer is due, something
    // changed off the loop (`changed`: look again), or (when `advance` is false) nothing off
    // the loop is running. A virtual clock with `advance` set
    // moves time on as described above; it answers `idle` when nothing is left that could ever
    // happen.
    Wake waitForLoop(std::optional<TimePoint> nextTimer, const std::function<bool()>& hasWork,
                     bool advance);

    // The loop thread; set by the run loop that owns this clock.
    void setLoopThread(std::thread::id id);
    bool onLoopThread() const;

    // The earliest deadline of a thread blocked on the clock, if any.
    std::optional<TimePoint> earliestWaiterDeadline() const;

  protected:
    // Virtual clocks only: sets the time and releases the waiters whose deadline passed.
    void advanceTo(TimePoint time);

  private:
    struct Waiter {
        std::optional<TimePoint> deadline;
        const std::function<bool()>* ready;
        bool counted;
        bool released = false;
        bool readyWhenReleased = false;
    };

    TimePoint nowLocked() const;
    void releaseReadyLocked();
    void releaseDueLocked();
    std::optional<TimePoint> earliestDeadlineLocked() const;
    bool offThreadBusyLocked() const { return active_ > waiting_; }
    bool blockOnLoopThread(std::optional<TimePoint> deadline, const std::function<bool()>& ready);

    // The clock whose counted work the calling thread runs.
    static thread_local const Clock* countedOn_;

    const Mode mode_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    TimePoint virtualNow_;
    // Written under the lock; read without it by conditions on the clock.
    std::atomic<int> active_ = 0;
    int waiting_ = 0;
    std::vector<Waiter*> waiters_;
    std::thread::id loopThread_;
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
