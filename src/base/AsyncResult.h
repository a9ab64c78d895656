/*
 * Carries one value or exception from a producer to one waiting coroutine through a Channel that
 * both ends share. Awaiting either finds the outcome already there or leaves the coroutine's frame
 * and its TaskContext in the channel; delivery stores the outcome and asks that context to resume
 * the frame, which then takes the value or rethrows the exception. The channel's mutex decides
 * races between delivery, waiting and abandonment.
 */
#pragma once

// A result that arrives later, possibly from another thread: the producer holds the
// AsyncCompleter, a task awaits the AsyncResult. The first outcome delivered wins. A result made
// `EndsOnCancel::yes` ends its wait at once with CancellationError when the task is cancelled.

#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/CancellationState.h"
#include "base/Error.h"
#include "base/TaskContext.h"

namespace quorvane {

enum class EndsOnCancel { no, yes };

namespace detail {

// A variant cannot hold void, so a result without a value stores std::monostate.
template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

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
            // The frame leaves the channel under the lock, so it is resumed at most once, but
            // resumeLater is called after unlocking because the resumed task needs the same mutex
            // in take().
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
        // The check and the registration share one lock; a delivery falling between them would
        // find no frame to resume, and the task would wait forever.
        std::lock_guard lock(mutex_);
        if (outcome_) {
            return false;
        }
        context_ = std::move(context);
        frame_ = frame;
        return true;
    }

    // Forgetting the frame keeps a later delivery from resuming a coroutine that no longer waits;
    // the outcome is then merely stored.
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

    // Needs a delivered outcome and is meant to be called once: outcome_ stays engaged after the
    // move, so later deliveries are still refused.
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

    // The parameter U makes this a template, so the constraint can pick the overload with a value
    // or the one without.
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
        // A moved-from result has no channel, so only the object that still holds it abandons it.
        if (channel_) {
            channel_->abandon();
        }
    }

    bool isReady() const { return channel_->hasOutcome(); }

    // An outcome already delivered is taken without suspending, even if the task has been
    // cancelled since.
    bool await_ready() const { return channel_->hasOutcome(); }

    bool await_suspend(std::coroutine_handle<> frame) {
        TaskContext* context = TaskContext::current();
        if (!context) {
            throw std::logic_error("AsyncResult awaited outside a task");
        }
        if (endsOnCancel_ == EndsOnCancel::yes) {
            // onCancel does not run callbacks registered after cancellation, so this case is
            // handled here. If a real outcome got in first, the delivery is refused and
            // await_resume returns that one.
            if (context->isCancelled()) {
                channel_->deliver(std::make_exception_ptr(CancellationError{}));
                return false;
            }
            // The weak pointer keeps the callback from holding the channel alive once both ends
            // are gone.
            registration_ = context->cancellation()->onCancel([channel = std::weak_ptr(channel_)] {
                if (auto open = channel.lock()) {
                    open->deliver(std::make_exception_ptr(CancellationError{}));
                }
            });
        }
        // False means the outcome came after await_ready, and the coroutine goes on without
        // suspending.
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
