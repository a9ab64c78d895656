#pragma once

// Inside a task: `co_await sleep(d)` resumes after d on the loop's clock, or at once with
// CancellationError when the task is cancelled meanwhile (or already was).

#include <coroutine>
#include <optional>

#include "base/CancellationState.h"
#include "base/Error.h"
#include "base/RunLoop.h"
#include "base/TaskContext.h"
#include "base/Time.h"

namespace quorvane {

class [[nodiscard]] SleepAwaiter {
  public:
    explicit SleepAwaiter(Duration duration) : duration_(duration) {}
    SleepAwaiter(const SleepAwaiter&) = delete;
    SleepAwaiter& operator=(const SleepAwaiter&) = delete;
    ~SleepAwaiter();

    bool await_ready();
    void await_suspend(std::coroutine_handle<> frame);
    void await_resume();

  private:
    Duration duration_;
    TaskContext* context_ = nullptr;
    std::optional<RunLoop::TimerId> timer_;
    CancellationState::Registration registration_;
    bool cancelled_ = false;
};

inline SleepAwaiter sleep(Duration duration) {
    return SleepAwaiter(duration);
}

}  // namespace quorvane
