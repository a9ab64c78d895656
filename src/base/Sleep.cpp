/*
 * Suspends a task on a loop timer, with a cancellation callback as the other way to wake it.
 * Whichever comes first disarms the other, so the frame is resumed once.
 */
#include "base/Sleep.h"

#include <stdexcept>

namespace quorvane {

SleepAwaiter::~SleepAwaiter() {
    if (context_ && timer_) {
        context_->loop().cancelTimer(*timer_);
    }
}

bool SleepAwaiter::await_ready() {
    context_ = TaskContext::current();
    if (!context_) {
        throw std::logic_error("sleep awaited outside a task");
    }
    cancelled_ = context_->isCancelled();
    return cancelled_;
}

void SleepAwaiter::await_suspend(std::coroutine_handle<> frame) {
    timer_ = context_->loop().postDelayed(duration_, [this, frame] {
        timer_.reset();
        // Both members are cleared before resuming, because the resumed frame may destroy this
        // awaiter.
        registration_.reset();
        context_->resumeNow(frame);
    });
    registration_ = context_->cancellation()->onCancel([this, frame] {
        context_->loop().cancelTimer(*timer_);
        timer_.reset();
        cancelled_ = true;
        context_->resumeLater(frame);
    });
}

void SleepAwaiter::await_resume() {
    registration_.reset();
    // Reached without suspending when await_ready() found the task already cancelled.
    if (cancelled_) {
        throw CancellationError{};
    }
}

}  // namespace quorvane
