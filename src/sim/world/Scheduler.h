#pragma once

// The world's hooks into the run loop and its clock. Work the world schedules runs later on the
// main loop, and only while the world still exists: button actions, tap callbacks, notifications
// and layouts never run inside the call that caused them, and never with the lock held unless
// they ask for it.
//
// Thread-safe: posting works from any thread (the Accessibility calls of the reader's
// background threads schedule work too).

#include <functional>
#include <memory>
#include <mutex>

#include "base/RunLoop.h"
#include "base/Time.h"

namespace quorvane::sim {

class Scheduler {
  public:
    Scheduler(RunLoop& loop, std::mutex& worldMutex) : loop_(loop), mutex_(worldMutex) {}
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    RunLoop& loop() const { return loop_; }
    Clock& clock() const { return loop_.clock(); }
    // The clock's time as the event timestamps carry it.
    std::uint64_t timestamp() const;

    // Takes the world's lock, for scheduled work and for objects handed to the application.
    std::unique_lock<std::mutex> lock() const { return std::unique_lock(mutex_); }
    // Expires with the world: objects handed to the application check it before reaching in.
    std::weak_ptr<const int> lifetime() const { return alive_; }

    void post(std::function<void()> work);
    void postDelayed(Duration delay, std::function<void()> work);
    // The same, run with the world's lock held.
    void postUnderLock(std::function<void()> work);
    void postDelayedUnderLock(Duration delay, std::function<void()> work);

  private:
    std::function<void()> whileAlive(std::function<void()> work) const;
    std::function<void()> underLock(std::function<void()> work) const;

    RunLoop& loop_;
    std::mutex& mutex_;
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace quorvane::sim
