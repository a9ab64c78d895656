#pragma once

// Lazy coroutine tasks that run on the main run loop.
//
// A `Task<T>` does nothing until it is awaited by another task or started with startTask()
// (base/TaskHandle.h), which posts its first step to the loop. Every later resumption after an
// outside event (a timer, off-thread work, a platform answer) is posted to the loop too, so a task
// always runs on the loop thread and the order of events is the same from run to run. A task
// awaiting another task continues directly when the inner one finishes.
//
// g++ 12 destroys a lambda temporary with captures twice when it is created inside a `co_await`
// expression: name such a lambda first, then pass the name (WorkerPool::run() insists on it).

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace quorvane {

template <class T = void>
class Task;

namespace detail {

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

    // Hands the frame over to whoever runs it (the task context of startTask()).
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

}  // namespace quorvane
