#pragma once

// A result that arrives later, possibly from another thread: the producer holds the
// AsyncCompleter, a task awaits the AsyncResult. The first outcome delivered wins. A result made
// `EndsOnCancel::yes` ends its wait at once with CancellationError when the task is cancelled;
// what the producer delivers then is left unclaimed.
//
// A value the awaiting side never takes (it arrives after the AsyncResult is gone, or it arrived
// and the AsyncResult went without taking it) goes to the handler given to whenUnclaimed(), so
// that whatever the value holds on to (a launched process, say) is not left without an owner.

#include <coroutine>
#include <exception>
#include <functional>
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
    using Unclaimed = std::function<void(Stored<T>)>;

    bool deliver(Outcome outcome) {
        std::shared_ptr<TaskContext> context;
        std::coroutine_handle<> frame;
        Unclaimed unclaimed;
        {
            std::lock_guard lock(mutex_);
            if (outcome_) {
                return false;
            }
            outcome_.emplace(std::move(outcome));
            context = std::move(context_);
            frame = std::exchange(frame_, {});
            if (abandoned_) {
                unclaimed = takeUnclaimedLocked();
            }
        }
        if (frame) {
            context->resumeLater(frame);
        }
        hand(std::move(unclaimed));
        return true;
    }

    // Ends the wait of a cancelled task before the outcome is there; the outcome, when it comes,
    // is not taken by that wait.
    void cancelWait() {
        std::shared_ptr<TaskContext> context;
        std::coroutine_handle<> frame;
        {
            std::lock_guard lock(mutex_);
            if (outcome_ || waitCancelled_) {
                return;
            }
            waitCancelled_ = true;
            context = std::move(context_);
            frame = std::exchange(frame_, {});
        }
        if (frame) {
            context->resumeLater(frame);
        }
    }

    bool isWaitCancelled() const {
        std::lock_guard lock(mutex_);
        return waitCancelled_;
    }

    // Registers the waiting frame; false when the wait is over already.
    bool attach(std::shared_ptr<TaskContext> context, std::coroutine_handle<> frame) {
        std::lock_guard lock(mutex_);
        if (outcome_ || waitCancelled_) {
            return false;
        }
        context_ = std::move(context);
        frame_ = frame;
        return true;
    }

    void setUnclaimed(Unclaimed unclaimed) {
        std::lock_guard lock(mutex_);
        unclaimed_ = std::move(unclaimed);
    }

    void abandon() {
        Unclaimed unclaimed;
        {
            std::lock_guard lock(mutex_);
            abandoned_ = true;
            context_.reset();
            frame_ = {};
            if (outcome_) {
                unclaimed = takeUnclaimedLocked();
            }
        }
        hand(std::move(unclaimed));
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
        taken_ = true;
        return std::move(*outcome_);
    }

  private:
    // The handler when the outcome is a value nobody took; it runs at most once.
    Unclaimed takeUnclaimedLocked() {
        if (taken_ || !std::holds_alternative<Stored<T>>(*outcome_)) {
            return {};
        }
        return std::exchange(unclaimed_, {});
    }

    void hand(Unclaimed unclaimed) {
        if (unclaimed) {
            unclaimed(std::get<Stored<T>>(take()));
        }
    }

    mutable std::mutex mutex_;
    std::optional<Outcome> outcome_;
    std::shared_ptr<TaskContext> context_;
    std::coroutine_handle<> frame_;
    Unclaimed unclaimed_;
    bool abandoned_ = false;
    bool waitCancelled_ = false;
    bool taken_ = false;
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
    AsyncResult& operator=(AsyncResult&& other) noexcept {
        if (this != &other) {
            abandon();
            channel_ = std::move(other.channel_);
            endsOnCancel_ = other.endsOnCancel_;
            registration_ = std::move(other.registration_);
        }
        return *this;
    }
    ~AsyncResult() { abandon(); }

    // Gives a value that the awaiting side will never take to `handler` instead: run on the
    // thread that delivers it, or in this result's destructor when it was there already; it must
    // not throw. Set it before the result can be given up. A failure goes nowhere.
    template <class U = T>
    requires(!std::is_void_v<U>) void whenUnclaimed(
        std::function<void(std::type_identity_t<U>)> handler) {
        channel_->setUnclaimed(std::move(handler));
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
            if (context->isCancelled()) {
                channel_->cancelWait();
                return false;
            }
            registration_ = context->cancellation()->onCancel([channel = std::weak_ptr(channel_)] {
                if (auto open = channel.lock()) {
                    open->cancelWait();
                }
            });
        }
        return channel_->attach(context->shared_from_this(), frame);
    }

    T await_resume() {
        registration_.reset();
        if (channel_->isWaitCancelled()) {
            throw CancellationError{};
        }
        auto outcome = channel_->take();
        if (auto* error = std::get_if<std::exception_ptr>(&outcome)) {
            std::rethrow_exception(*error);
        }
        if constexpr (!std::is_void_v<T>) {
            return std::move(std::get<0>(outcome));
        }
    }

  private:
    void abandon() {
        registration_.reset();
        if (channel_) {
            channel_->abandon();
        }
    }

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
