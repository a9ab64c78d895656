#pragma once

// Lazy coroutine tasks that run on the main run loop.
//
// A `Task<T>` does nothing until it is awaited by another task or started with startTask(),
// which posts its first step to the loop. Every later resumption after an outside event (a
// timer, off-thread work, a platform answer) is posted to the loop too, so a task always runs on
// the loop thread and the order of events is the same from run to run. A task awaiting another
// task continues directly when the inner one finishes.
//
// Cancellation is cooperative: TaskHandle::cancel() sets the flag of the whole task (inner tasks
// share it); sleep() ends at once with CancellationError, and checkCancellation() throws it.
// Destroying a TaskHandle cancels its task and frees its frames at once; only when the task
// itself clears the field that holds its handle (while it runs) does the task go on and its
// frames get freed when it finishes. A task's top level keeps whatever escapes it: cancellation
// ends it quietly, any other exception is kept as its failure.

#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/Cancellation.h"
#include "base/Error.h"
#include "base/RunLoop.h"

namespace quorvane {

template <class T = void>
class Task;

// The shared state of one started task: its loop, its cancellation and its root frame.
class TaskContext : public std::enable_shared_from_this<TaskContext> {
  public:
    explicit TaskContext(RunLoop& loop);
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
    // Resumes a frame of this task now (loop thread).
    void resumeNow(std::coroutine_handle<> frame);

    void start(Task<void> task);
    // The handle was released while the task runs: it lives on until it finishes.
    void keepAliveUntilFinished() { keepAliveUntilFinished_ = shared_from_this(); }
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

namespace detail {

template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

class PromiseBase {
  public:
    std::suspend_always initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> frame) noexcept {
            if (auto next = frame.promise().continuation_) {
                return next;
            }
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }

    void unhandled_exception() noexcept { exception_ = std::current_exception(); }

    std::coroutine_handle<> continuation_;
    std::exception_ptr exception_;
};

template <class T>
class Promise : public PromiseBase {
  public:
    Task<T> get_return_object() noexcept;
    template <class U>
    void return_value(U&& value) {
        value_.emplace(std::forward<U>(value));
    }
    T result() {
        if (exception_) {
            std::rethrow_exception(exception_);
        }
        return std::move(*value_);
    }

  private:
    std::optional<T> value_;
};

template <>
class Promise<void> : public PromiseBase {
  public:
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
    void result() {
        if (exception_) {
            std::rethrow_exception(exception_);
        }
    }
};

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
  public:
    using promise_type = detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle frame) : frame_(frame) {}
    Task(Task&& other) noexcept : frame_(std::exchange(other.frame_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            reset();
            frame_ = std::exchange(other.frame_, {});
        }
        return *this;
    }
    ~Task() { reset(); }

    bool isValid() const { return static_cast<bool>(frame_); }
    Handle release() { return std::exchange(frame_, {}); }

    auto operator co_await() && noexcept {
        struct Awaiter {
            Handle frame;
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
                frame.promise().continuation_ = parent;
                return frame;
            }
            T await_resume() { return frame.promise().result(); }
        };
        return Awaiter{frame_};
    }

  private:
    void reset() {
        if (frame_) {
            frame_.destroy();
            frame_ = {};
        }
    }

    Handle frame_;
};

namespace detail {

template <class T>
Task<T> Promise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}

inline Task<void> Promise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}

}  // namespace detail

// The owner's handle of a started task.
class [[nodiscard]] TaskHandle {
  public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<TaskContext> context) : context_(std::move(context)) {}
    TaskHandle(TaskHandle&&) noexcept = default;
    TaskHandle& operator=(TaskHandle&& other) noexcept;
    ~TaskHandle() { release(); }

    explicit operator bool() const { return static_cast<bool>(context_); }
    void cancel();
    bool isCancelled() const { return context_ && context_->isCancelled(); }
    bool isFinished() const { return context_ && context_->isFinished(); }
    // What escaped the task other than cancellation, once it finished.
    std::exception_ptr failure() const { return context_ ? context_->failure() : nullptr; }

  private:
    void release();

    std::shared_ptr<TaskContext> context_;
};

// Starts a task on the loop: its first step is posted.
TaskHandle startTask(RunLoop& loop, Task<void> task);

// Inside a task: throws CancellationError when the task was cancelled.
void checkCancellation();
bool isTaskCancelled();

// Inside a task: `co_await sleep(d)` resumes after d on the loop's clock, or at once with
// CancellationError when the task is cancelled meanwhile (or already was).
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

// A result that arrives later, possibly from another thread: the producer holds the
// AsyncCompleter, a task awaits the AsyncResult. The first outcome delivered wins. A result made
// `EndsOnCancel::yes` ends its wait at once with CancellationError when the task is cancelled.
enum class EndsOnCancel { no, yes };

namespace detail {

template <class T>
class Channel {
  public:
    using Outcome = std::variant<Stored<T>, std::exception_ptr>;

    bool deliver(Outcome outcome) {
        std::shared_ptr<TaskContext> context;
        std::coroutine_handle<> frame;
        {
            std::lock_guard lock(mutex_);
            if (outcome_) {
                return false;
            }
            outcome_.emplace(std::move(outcome));
            context = std::move(context_);
            frame = std::exchange(frame_, {});
        }
        if (frame) {
            context->resumeLater(frame);
        }
        return true;
    }

    // Registers the waiting frame; false when the outcome is already there.
    bool attach(std::shared_ptr<TaskContext> context, std::coroutine_handle<> frame) {
        std::lock_guard lock(mutex_);
        if (outcome_) {
            return false;
        }
        context_ = std::move(context);
        frame_ = frame;
        return true;
    }

    void abandon() {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
        context_.reset();
        frame_ = {};
    }

    bool isAbandoned() const {
        std::lock_guard lock(mutex_);
        return abandoned_;
    }

    bool hasOutcome() const {
        std::lock_guard lock(mutex_);
        return outcome_.has_value();
    }

    Outcome take() {
        std::lock_guard lock(mutex_);
        return std::move(*outcome_);
    }

  private:
    mutable std::mutex mutex_;
    std::optional<Outcome> outcome_;
    std::shared_ptr<TaskContext> context_;
    std::coroutine_handle<> frame_;
    bool abandoned_ = false;
};

}  // namespace detail

template <class T>
class AsyncCompleter {
  public:
    AsyncCompleter() = default;
    explicit AsyncCompleter(std::shared_ptr<detail::Channel<T>> channel)
        : channel_(std::move(channel)) {}

    template <class U = T>
    requires(!std::is_void_v<U>) bool succeed(U value) const {
        return channel_->deliver(std::move(value));
    }
    template <class U = T>
    requires std::is_void_v<U>
    bool succeed() const { return channel_->deliver(std::monostate{}); }
    bool fail(std::exception_ptr error) const { return channel_->deliver(std::move(error)); }
    // True when the awaiting side is gone; the producer may skip its work.
    bool isAbandoned() const { return channel_->isAbandoned(); }

  private:
    std::shared_ptr<detail::Channel<T>> channel_;
};

template <class T>
class [[nodiscard]] AsyncResult {
  public:
    AsyncResult(std::shared_ptr<detail::Channel<T>> channel, EndsOnCancel endsOnCancel)
        : channel_(std::move(channel)), endsOnCancel_(endsOnCancel) {}
    AsyncResult(AsyncResult&&) noexcept = default;
    AsyncResult& operator=(AsyncResult&&) noexcept = default;
    ~AsyncResult() {
        if (channel_) {
            channel_->abandon();
        }
    }

    bool isReady() const { return channel_->hasOutcome(); }

    bool await_ready() const { return channel_->hasOutcome(); }

    bool await_suspend(std::coroutine_handle<> frame) {
        TaskContext* context = TaskContext::current();
        if (!context) {
            throw std::logic_error("AsyncResult awaited outside a task");
        }
        if (endsOnCancel_ == EndsOnCancel::yes) {
            if (context->isCancelled()) {
                channel_->deliver(std::make_exception_ptr(CancellationError{}));
                return false;
            }
            registration_ = context->cancellation()->onCancel([channel = std::weak_ptr(channel_)] {
                if (auto open = channel.lock()) {
                    open->deliver(std::make_exception_ptr(CancellationError{}));
                }
            });
        }
        return channel_->attach(context->shared_from_this(), frame);
    }

    T await_resume() {
        registration_.reset();
        auto outcome = channel_->take();
        if (auto* error = std::get_if<std::exception_ptr>(&outcome)) {
            std::rethrow_exception(*error);
        }
        if constexpr (!std::is_void_v<T>) {
            return std::move(std::get<0>(outcome));
        }
    }

  private:
    std::shared_ptr<detail::Channel<T>> channel_;
    EndsOnCancel endsOnCancel_;
    CancellationState::Registration registration_;
};

template <class T>
std::pair<AsyncResult<T>, AsyncCompleter<T>> makeAsyncResult(
    EndsOnCancel endsOnCancel = EndsOnCancel::no) {
    auto channel = std::make_shared<detail::Channel<T>>();
    return {AsyncResult<T>(channel, endsOnCancel), AsyncCompleter<T>(channel)};
}

}  // namespace quorvane
