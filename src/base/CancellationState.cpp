/*
 * Keeps callbacks under increasing ids, by which a Registration finds and erases its own.
 * Cancelling takes each callback off the list before running it, so none runs twice.
 */
#include "base/CancellationState.h"

#include <algorithm>

namespace quorvane {

void CancellationState::Registration::reset() {
    if (auto state = state_.lock()) {
        state->thread_.check("CancellationState::Registration::reset");
        std::erase_if(state->callbacks_, [this](const auto& entry) { return entry.first == id_; });
    }
    state_.reset();
}

void CancellationState::cancel() {
    thread_.check("CancellationState::cancel");
    if (cancelled_.exchange(true)) {
        return;
    }
    // One at a time from the live list: a callback may drop registrations not run yet.
    while (!callbacks_.empty()) {
        auto callback = std::move(callbacks_.front().second);
        callbacks_.erase(callbacks_.begin());
        callback();
    }
}

CancellationState::Registration CancellationState::onCancel(std::function<void()> callback) {
    thread_.check("CancellationState::onCancel");
    const auto id = nextId_++;
    // After cancellation nothing is stored, and the returned registration's id matches no entry,
    // so dropping it is harmless.
    if (!cancelled_) {
        callbacks_.emplace_back(id, std::move(callback));
    }
    return Registration(weak_from_this(), id);
}

}  // namespace quorvane
