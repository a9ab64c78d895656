/*
 * Hands work to the run loop wrapped in a check that the world still exists, and turns the loop's
 * clock into dates and event timestamps. The check is made when the work runs, not when it is
 * posted. The UnderLock pair first wraps the work so that it takes the world's mutex, then goes
 * through the plain posting functions.
 */
#include "sim/world/Scheduler.h"

namespace quorvane::sim {
namespace {

// The day a virtual clock's dates start from: 2025-06-15.
constexpr double virtualDay = 1'749'945'600;

double secondsOf(TimePoint time) {
    return toSeconds(time.time_since_epoch());
}

}  // namespace

Scheduler::Scheduler(RunLoop& loop, std::mutex& worldMutex) : loop_(loop), mutex_(worldMutex) {
    const double clockNow = secondsOf(loop.clock().now());
    if (loop.clock().isVirtual()) {
        // The origin is the date at clock zero: if a virtual clock starts at 5 seconds, it is
        // virtualDay - 5, and date() begins at virtualDay.
        dateOrigin_ = virtualDay - clockNow;
    } else {
        const auto wall = std::chrono::system_clock::now().time_since_epoch();
        dateOrigin_ = std::chrono::duration<double>(wall).count() - clockNow;
    }
}

double Scheduler::date() const {
    return dateOrigin_ + secondsOf(clock().now());
}

std::uint64_t Scheduler::timestamp() const {
    return static_cast<std::uint64_t>(clock().now().time_since_epoch().count());
}

std::function<void()> Scheduler::whileAlive(std::function<void()> work) const {
    return [alive = std::weak_ptr<const int>(alive_), work = std::move(work)] {
        if (alive.lock()) {
            work();
        }
    };
}

std::function<void()> Scheduler::underLock(std::function<void()> work) const {
    return [this, work = std::move(work)] {
        auto held = lock();
        work();
    };
}

void Scheduler::post(std::function<void()> work) {
    loop_.post(whileAlive(std::move(work)));
}

void Scheduler::postDelayed(Duration delay, std::function<void()> work) {
    // Guarded here and again around the post below, because both the post and the timer can come
    // due after the world is gone. From another thread the delay counts from when the loop reaches
    // the post.
    auto guarded = whileAlive(std::move(work));
    if (loop_.isLoopThread()) {
        loop_.postDelayed(delay, std::move(guarded));
        return;
    }
    // Timers belong to the loop thread: set it from there.
    loop_.post(whileAlive([this, delay, guarded = std::move(guarded)]() mutable {
        loop_.postDelayed(delay, std::move(guarded));
    }));
}

void Scheduler::postUnderLock(std::function<void()> work) {
    // The lock goes inside the liveness check, since the mutex must not be touched once the world
    // is gone.
    post(underLock(std::move(work)));
}

void Scheduler::postDelayedUnderLock(Duration delay, std::function<void()> work) {
    postDelayed(delay, underLock(std::move(work)));
}

}  // namespace quorvane::sim
