#pragma once

// The cancellation state of one task: a flag any thread may read, and callbacks that the loop
// thread (the thread that created the state) registers and runs when the task is cancelled.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/ThreadChecker.h"

namespace quorvane {

class CancellationState : public std::enable_shared_from_this<CancellationState> {
  public:
    // Unregisters its callback when destroyed.
    class Registration {
      public:
        Registration() = default;
        Registration(std::weak_ptr<CancellationState> state, std::uint64_t id)
            : state_(std::move(state)), id_(id) {}
        Registration(Registration&& other) noexcept { *this = std::move(other); }
        Registration& operator=(Registration&& other) noexcept {
            reset();
            state_ = std::move(other.state_);
            id_ = other.id_;
            other.state_.reset();
            return *this;
        }
        ~Registration() { reset(); }
        void reset();

      private:
        std::weak_ptr<CancellationState> state_;
        std::uint64_t id_ = 0;
    };

    bool isCancelled() const { return cancelled_.load(); }

    // Sets the flag and runs the registered callbacks once (loop thread).
    void cancel();

    // Runs `callback` when cancelled (loop thread). Registering after cancellation does not run it.
    [[nodiscard]] Registration onCancel(std::function<void()> callback);

  private:
    std::atomic<bool> cancelled_ = false;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> callbacks_;
    std::uint64_t nextId_ = 1;
    ThreadChecker thread_;
};

}  // namespace quorvane
