#pragma once

// A fixed number of background threads that run jobs in the order they were submitted.
//
// From a task, `co_await pool.run(job)` runs a copy of the job on a worker and resumes the task on
// the loop with its result (or its exception). A job whose task was cancelled, or whose awaiting
// side is gone, before it started is skipped. Off-thread code may submit() jobs directly and wait
// for them through the clock.
//
// Each running job, and each queued job that has an idle thread to go to, counts as off-thread
// work on the loop's clock, so virtual time waits for it. Destroying the pool drops the jobs that
// have not started and waits for the running ones; on the loop thread of a virtual clock it moves
// time while they are blocked on the clock, as a busy main thread would see it pass.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "base/AsyncResult.h"
#include "base/Error.h"
#include "base/RunLoop.h"
#include "base/TaskContext.h"

namespace quorvane {

// What run() takes: a named job, or a temporary that needs no destructor (a lambda capturing by
// reference). g++ 12 destroys a lambda temporary with captures twice when it is made inside a
// `co_await` expression.
template <class F>
concept SafeJobArgument =
    std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>;

class WorkerPool {
  public:
    WorkerPool(RunLoop& loop, std::size_t threadCount, std::string name);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    virtual ~WorkerPool();

    // Any thread. An exception that escapes the job is thrown again on the loop thread, out of
    // its run call.
    void submit(std::function<void()> job);

    template <class F>
    requires SafeJobArgument<F>
    auto run(F&& job) -> AsyncResult<std::invoke_result_t<std::decay_t<F>&>> {
        using R = std::invoke_result_t<std::decay_t<F>&>;
        auto [result, completer] = makeAsyncResult<R>();
        TaskContext* context = TaskContext::current();
        auto cancellation = context ? context->cancellation() : nullptr;
        submit([work = std::decay_t<F>(std::forward<F>(job)), completer = completer,
                cancellation]() mutable {
            if ((cancellation && cancellation->isCancelled()) || completer.isAbandoned()) {
                completer.fail(std::make_exception_ptr(CancellationError{}));
                return;
            }
            std::exception_ptr failure;
            try {
                if constexpr (std::is_void_v<R>) {
                    work();
                    completer.succeed();
                } else {
                    completer.succeed(work());
                }
                return;
            } catch (...) {
                failure = std::current_exception();
            }
            // Delivered once the handler is left, so that this thread is done with the exception
            // before the loop takes it.
            completer.fail(std::move(failure));
        });
        return std::move(result);
    }

  private:
    Clock& clock() const { return loop_.clock(); }
    void workerLoop();

    RunLoop& loop_;
    std::string name_;
    std::mutex mutex_;
    std::condition_variable jobsChanged_;
    std::deque<std::function<void()>> jobs_;
    std::size_t outstanding_ = 0;  // queued plus running
    // Jobs taken by a thread and not finished; read by the clock.
    std::atomic<std::size_t> running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// One background thread: jobs never overlap and run in submission order.
class SerialQueue final : public WorkerPool {
  public:
    SerialQueue(RunLoop& loop, std::string name) : WorkerPool(loop, 1, std::move(name)) {}
};

}  // namespace quorvane
