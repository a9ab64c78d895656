/*
 * Keeps one task's root frame and runs its steps on the loop thread, which debug builds enforce.
 * start() takes the frame and posts it, resumeNow() runs it until it suspends or ends, and
 * destroyFrames() frees it. A null root_ or a set finished_ turns late resumptions into no-ops.
 */
#include "base/TaskContext.h"

#include "base/Error.h"

namespace quorvane {
namespace {

thread_local TaskContext* currentTask = nullptr;

class CurrentTaskScope {
  public:
    explicit CurrentTaskScope(TaskContext* context) : previous_(currentTask) {
        currentTask = context;
    }
    // Restoring the earlier value, not null, keeps current() right when one task's step resumes or
    // destroys another task.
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
    loop_.threadChecker().check("TaskContext::start");
    root_ = task.release();
    resumeLater(root_);
}

void TaskContext::resumeLater(std::coroutine_handle<> frame) {
    // The posted closure shares ownership, so the context outlives its handle until the queued
    // step has run. No thread check here: other threads may post.
    loop_.post([self = shared_from_this(), frame] { self->resumeNow(frame); });
}

void TaskContext::resumeNow(std::coroutine_handle<> frame) {
    loop_.threadChecker().check("TaskContext::resumeNow");
    if (!root_ || finished_) {
        return;  // The frames are gone; this resumption belonged to them.
    }
    auto keepAlive = shared_from_this();
    {
        CurrentTaskScope scope(this);
        running_ = true;
        frame.resume();
        running_ = false;
    }
    if (!root_.done()) {
        return;
    }
    finished_ = true;
    // root_ has lost its promise type; the cast back is valid because start() accepts only
    // Task<void>.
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

void TaskContext::keepAliveUntilFinished() {
    loop_.threadChecker().check("TaskContext::keepAliveUntilFinished");
    // A deliberate reference to itself; resumeNow() breaks the cycle when the task finishes.
    keepAliveUntilFinished_ = shared_from_this();
}

void TaskContext::destroyFrames() {
    // Without frames, the last owner may let go of the context on any thread.
    if (root_) {
        loop_.threadChecker().check("TaskContext::destroyFrames");
        CurrentTaskScope scope(this);
        // root_ is cleared before the destruction, so a nested call made by a local's destructor
        // finds nothing left to destroy.
        std::exchange(root_, {}).destroy();
    }
}

}  // namespace quorvane
