#include "base/TaskHandle.h"

namespace quorvane {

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
    auto context = std::make_shared<TaskContext>(loop);
    context->start(std::move(task));
    return TaskHandle(std::move(context));
}

}  // namespace quorvane
