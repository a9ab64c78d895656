/*
 * Runs coroutine tasks step by step on a run loop and ends them by completion, cancellation or
 * loss of their handle. startTask() posts the first step; each step goes through resumeNow(),
 * which publishes the context in currentTask so that sleeps and cancellation checks find their
 * task without a parameter. A sleep parks the frame until its timer or a cancellation resumes it.
 * The root frame is destroyed once, either after it finishes or when its handle is released.
 */
#include "base/Task.h"

namespace quorvane {
namespace {

thread_local TaskContext* currentTask = nullptr;

class CurrentTaskScope {
  public:
    explicit CurrentTaskScope(TaskContext* context) : previous_(currentTask) {
        currentTask = context;
    }
    ~CurrentTaskScope() { currentTask = previous_; }
    CurrentTaskScope(const CurrentTaskScope&) = delete;
    CurrentTaskScope& operator=(const CurrentTaskScope&) = delete;

  private:
    TaskContext* previous_;
};

}  // namespace

TaskContext::TaskContext(RunLoop& loop)
    : loop_(loop), cancellation_(std::make_shared<CancellationState>()) {}

TaskContext::~TaskContext() {
    destroyFrames();
}

TaskContext* TaskContext::current() {
    return currentTask;
}

void TaskContext::start(Task<void> task) {
    root_ = task.release();
    resumeLater(root_);
}

void TaskContext::resumeLater(std::coroutine_handle<> frame) {
    loop_.post([self = shared_from_this(), frame] { self->resumeNow(frame); });
}

void TaskContext::resumeNow(std::coroutine_handle<> frame) {
    if (!root_ || finished_) {
        return;  // The frames are gone; this resumption belonged to them.
    }
    // The step may drop the last outside owner of this context, yet members are still read and
    // written after it returns.
    auto keepAlive = shared_from_this();
    {
        CurrentTaskScope scope(this);
        running_ = true;
        frame.resume();
        running_ = false;
    }
    // The resumed frame may be an inner task's, so the root frame decides whether the whole task
    // has ended.
    if (!root_.done()) {
        return;
    }
    finished_ = true;
    auto root = std::coroutine_handle<detail::Promise<void>>::from_address(root_.address());
    if (auto error = root.promise().exception_) {
        try {
            std::rethrow_exception(error);
        } catch (const CancellationError&) {
            // A cancelled task ends quietly.
        } catch (...) {
            failure_ = error;
        }
    }
    destroyFrames();
    keepAliveUntilFinished_.reset();
}

void TaskContext::destroyFrames() {
    if (root_) {
        CurrentTaskScope scope(this);
        std::exchange(root_, {}).destroy();
    }
}

TaskHandle& TaskHandle::operator=(TaskHandle&& other) noexcept {
    if (this != &other) {
        release();
        context_ = std::move(other.context_);
    }
    return *this;
}

void TaskHandle::cancel() {
    if (context_) {
        context_->cancellation()->cancel();
    }
}

void TaskHandle::release() {
    // Emptying the handle first means that destructors run by destroyFrames() already see it
    // without a task.
    auto context = std::move(context_);
    if (!context) {
        return;
    }
    if (context->isRunning()) {
        // A task that clears its own handle goes on; its frames go when it finishes.
        context->keepAliveUntilFinished();
        return;
    }
    context->cancellation()->cancel();
    context->destroyFrames();
}

TaskHandle startTask(RunLoop& loop, Task<void> task) {
    // Shared ownership must exist before start(), because posting the first step calls
    // shared_from_this().
    auto context = std::make_shared<TaskContext>(loop);
    context->start(std::move(task));
    return TaskHandle(std::move(context));
}

void checkCancellation() {
    if (isTaskCancelled()) {
        throw CancellationError{};
    }
}

bool isTaskCancelled() {
    return currentTask && currentTask->isCancelled();
}

// Frames destroyed in mid-sleep take this awaiter with them, and the pending timer callback holds
// a pointer to it.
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
    // When the task is already cancelled, returning true skips the suspension and await_resume()
    // throws at once, so no timer is posted.
    cancelled_ = context_->isCancelled();
    return cancelled_;
}

void SleepAwaiter::await_suspend(std::coroutine_handle<> frame) {
    timer_ = context_->loop().postDelayed(duration_, [this, frame] {
        timer_.reset();
        // Unregister before resuming: the cancel callback dereferences timer_, which is now empty.
        registration_.reset();
        context_->resumeNow(frame);
    });
    // Registered after the timer is set, since the callback cancels that timer. It posts the
    // resumption, so the caller of cancel() doesn't run the task's code inside its own call.
    registration_ = context_->cancellation()->onCancel([this, frame] {
        context_->loop().cancelTimer(*timer_);
        timer_.reset();
        cancelled_ = true;
        context_->resumeLater(frame);
    });
}

void SleepAwaiter::await_resume() {
    registration_.reset();
    if (cancelled_) {
        throw CancellationError{};
    }
}

}  // namespace quorvane
