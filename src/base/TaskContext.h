#pragma once

// The shared state of one started task: its loop, its cancellation and its root frame.
//
// Cancellation is cooperative: cancelling sets the flag of the whole task (inner tasks share
// it). A task's top level keeps whatever escapes it: cancellation ends it quietly, any other
// exception is kept as its failure.
//
// Loop thread, except resumeLater() and the cancellation flag. The getters are not checked, so that
// a condition of RunLoop::runUntil() may read them while the loop sleeps.

#include <coroutine>
#include <exception>
#include <memory>

#include "base/CancellationState.h"
#include "base/RunLoop.h"
#include "base/Task.h"

namespace quorvane {

class TaskContext : public std::enable_shared_from_this<TaskContext> {
  public:
    explicit TaskContext(RunLoop& loop);
    TaskContext(const TaskContext&) = delete;
    TaskContext& operator=(const TaskContext&) = delete;
    ~TaskContext();

    RunLoop& loop() const { return loop_; }
    const std::shared_ptr<CancellationState>& cancellation() const { return cancellation_; }
    bool isCancelled() const { return cancellation_->isCancelled(); }
    bool isRunning() const { return running_; }
    bool isFinished() const { return finished_; }
    std::exception_ptr failure() const { return failure_; }

    // The task running on this thread now, if any.
    static TaskContext* current();

    // Posts the resumption of a suspended frame of this task to the loop (any thread). Does
    // nothing once the task's frames are gone.
    void resumeLater(std::coroutine_handle<> frame);
    // Resumes a frame of this task now.
    void resumeNow(std::coroutine_handle<> frame);

    void start(Task<void> task);
    // The handle was released while the task runs: it lives on until it finishes.
    void keepAliveUntilFinished();
    // Frees the frames of an unfinished task; every awaiter unregisters as it is destroyed.
    void destroyFrames();

  private:
    RunLoop& loop_;
    std::shared_ptr<CancellationState> cancellation_;
    std::coroutine_handle<> root_;
    // Set while a task whose handle was released keeps running by itself.
    std::shared_ptr<TaskContext> keepAliveUntilFinished_;
    bool running_ = false;
    bool finished_ = false;
    std::exception_ptr failure_;
};

}  // namespace quorvane
