/*
 * Changes the shared tap record under the world's lock, while the destructor first asks the
 * lifetime token whether the scheduler can still be reached.
 */
#include "sim/input/SimEventTap.h"

namespace quorvane::sim {

SimEventTap::~SimEventTap() {
    if (alive_.lock()) {
        invalidate();
    }
}

bool SimEventTap::attach(RunLoop& loop) {
    auto held = scheduler_.lock();
    if (!state_->valid) {
        return false;
    }
    state_->loop = &loop;
    return true;
}

void SimEventTap::detach() {
    auto held = scheduler_.lock();
    state_->loop = nullptr;
}

void SimEventTap::setEnabled(bool enabled) {
    auto held = scheduler_.lock();
    // Invalidation is final: enabling the tap afterwards leaves it disabled, just as attach() then
    // refuses a loop.
    state_->enabled = enabled && state_->valid;
}

bool SimEventTap::isEnabled() const {
    auto held = scheduler_.lock();
    return state_->enabled;
}

void SimEventTap::invalidate() {
    auto held = scheduler_.lock();
    state_->valid = false;
    state_->enabled = false;
    state_->loop = nullptr;
}

}  // namespace quorvane::sim
