#pragma once

// The owner's handle of a started task.
//
// Destroying a TaskHandle cancels its task and frees its frames at once; only when the task
// itself clears the field that holds its handle (while it runs) does the task go on and its
// frames get freed when it finishes.

#include <exception>
#include <memory>

#include "base/RunLoop.h"
#include "base/Task.h"
#include "base/TaskContext.h"

namespace quorvane {

class [[nodiscard]] TaskHandle {
  public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<TaskContext> context) : context_(std::move(context)) {}
    TaskHandle(TaskHandle&&) noexcept = default;
    TaskHandle& operator=(TaskHandle&& other) noexcept;
    ~TaskHandle() { release(); }

    // Whether it holds a task, finished or not.
    explicit operator bool() const { return static_cast<bool>(context_); }
    void cancel();
    bool isFinished() const { return context_ && context_->isFinished(); }
    // What escaped the task other than cancellation, once it finished.
    std::exception_ptr failure() const { return context_ ? context_->failure() : nullptr; }

  private:
    void release();

    std::shared_ptr<TaskContext> context_;
};

// Starts a task on the loop: its first step is posted.
TaskHandle startTask(RunLoop& loop, Task<void> task);

}  // namespace quorvane
