/*
 * Registers taps by weak reference and queues events on the run loops they are attached to. A tap
 * is tested twice: when the event is queued, and again on its own loop, because it can be
 * disabled, detached or invalidated in between. Notices that the system disabled the taps skip the
 * mask and enabled tests, which is how disableAll() can reach taps it has just switched off.
 */
#include "sim/input/EventTaps.h"

namespace quorvane::sim {

using platform::EventType;

std::shared_ptr<TapState> EventTaps::add(std::uint64_t mask,
                                         platform::EventTap::Callback callback) {
    auto tap = std::make_shared<TapState>();
    tap->mask = mask;
    tap->callback = std::move(callback);
    taps_.push_back(tap);
    return tap;
}

void EventTaps::deliver(EventType type, const platform::Event& event) {
    std::erase_if(taps_, [](const std::weak_ptr<TapState>& tap) { return tap.expired(); });
    const bool disabling =
        type == EventType::tapDisabledByTimeout || type == EventType::tapDisabledByUserInput;
    for (const auto& weak : taps_) {
        auto tap = weak.lock();
        if (!tap || !tap->valid || !tap->loop) {
            continue;
        }
        if (!disabling && (!tap->enabled || (tap->mask & platform::eventMaskBit(type)) == 0)) {
            continue;
        }
        // On the tap's own loop, which need not be the world's.
        tap->loop->post(
            [&scheduler = scheduler_, alive = scheduler_.lifetime(), tap, type, event, disabling] {
                // The lifetime token is tested before the scheduler reference is used, since this
                // task can outlive the scheduler.
                if (!alive.lock()) {
                    return;
                }
                {
                    auto held = scheduler.lock();
                    if (!tap->valid || !tap->loop || (!disabling && !tap->enabled)) {
                        return;
                    }
                }
                // Called with the lock released, so a callback can use functions that take it.
                tap->callback(type, event);
            });
    }
}

void EventTaps::disableAll(EventType reason, const platform::Event& event) {
    for (const auto& weak : taps_) {
        if (auto tap = weak.lock(); tap && tap->enabled) {
            tap->enabled = false;
        }
    }
    deliver(reason, event);
}

}  // namespace quorvane::sim
