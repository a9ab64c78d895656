#pragma once

// The main thread's loop: posted work, timers, and the idle wait on the clock.
//
// post(), quit() and pendingWorkCount() may be called from any thread; everything else belongs to
// the loop thread (the thread that created the loop). Posted work runs in the order it was posted
// and before any due timer; timers run in the order of their deadlines, and those with the same
// deadline in the order they were set. An exception that escapes posted work leaves the loop
// consistent and propagates out of the run call, since no task or callback may let one escape.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "base/Clock.h"
#include "base/ThreadChecker.h"

namespace quorvane {

class RunLoop {
  public:
    using TimerId = std::uint64_t;

    // What the loop has done since it was made, to measure how often an idle application wakes.
    struct Activity {
        std::uint64_t workRun = 0;      // posted work run
        std::uint64_t timersFired = 0;  // timers run
        std::uint64_t wakeUps = 0;      // idle waits ended by posted work or a due timer
        friend bool operator==(const Activity&, const Activity&) = default;
    };

    explicit RunLoop(Clock& clock);
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;
    ~RunLoop();

    Clock& clock() const { return clock_; }
    TimePoint now() const { return clock_.now(); }

    void post(std::function<void()> work);
    // For a loop thread that sleeps somewhere else between runs (on a window system's
    // connection, say): `wake` is called on whichever thread posts work, right after it is
    // queued, under the queue's lock, so it must only signal (write to a pipe, notify). Empty:
    // none. Loop thread only.
    void setWakeUp(std::function<void()> wake);
    TimerId postDelayed(Duration delay, std::function<void()> work);
    // Cancelling a timer that already ran or was cancelled does nothing.
    void cancelTimer(TimerId id);

    // Runs until quit(); on a virtual clock also returns when nothing is left that could ever
    // happen.
    void run();
    void quit();

    // Runs ready work and due timers, and waits for off-thread work, until nothing is ready and
    // every off-thread job is finished or blocked on the clock. Never moves virtual time.
    void runUntilIdle();

    // Runs (moving virtual time as needed) until `done` holds; answers false when nothing is
    // left that could ever make it hold. While the loop sleeps, `done` is also looked at under the
    // clock's lock by threads that finish work or call notify(): like any clock condition it reads
    // atomics or state that only the loop changes, and calls neither the clock nor members that
    // check their thread.
    bool runUntil(const std::function<bool()>& done);

    std::size_t pendingTimerCount() const;
    std::optional<TimePoint> nextTimerTime() const;
    std::size_t pendingWorkCount() const;
    Activity activity() const;

    bool isLoopThread() const { return thread_.isCurrent(); }
    const ThreadChecker& threadChecker() const { return thread_; }

  private:
    struct TimerKey {
        TimePoint deadline;
        std::uint64_t sequence;
        friend auto operator<=>(const TimerKey&, const TimerKey&) = default;
    };

    // Runs one piece of ready work or one due timer; answers whether anything ran.
    bool runOne();
    bool hasPostedWork() const;
    // The loop's idle wait; answers false when it ended idle.
    bool waitForWork(const std::function<bool()>& ready, Clock::WhenIdle whenIdle);

    Clock& clock_;
    ThreadChecker thread_;
    mutable std::mutex postedMutex_;
    std::deque<std::function<void()>> posted_;
    std::function<void()> wakeUp_;  // guarded by postedMutex_
    std::map<TimerKey, std::function<void()>> timers_;
    std::unordered_map<TimerId, TimerKey> timerKeys_;
    std::uint64_t nextSequence_ = 0;
    std::atomic<bool> quitRequested_ = false;
    Activity activity_;
};

}  // namespace quorvane
