#pragma once

// The event taps of the simulated system: each sees, on the run loop it is attached to, the
// session's events its mask asks for while it is enabled; every tap hears that the system
// disabled it. Guarded by the world's lock; callbacks run without it.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/RunLoop.h"
#include "platform/InputEvents.h"
#include "sim/world/Scheduler.h"

namespace quorvane::sim {

// One tap as the system keeps it; guarded by the world's lock.
struct TapState {
    std::uint64_t mask = 0;
    platform::EventTap::Callback callback;
    RunLoop* loop = nullptr;
    bool enabled = false;
    bool valid = true;
};

class EventTaps {
  public:
    explicit EventTaps(Scheduler& scheduler) : scheduler_(scheduler) {}

    // The system keeps the tap only while its owner holds it.
    std::shared_ptr<TapState> add(std::uint64_t mask, platform::EventTap::Callback callback);
    void deliver(platform::EventType type, const platform::Event& event);
    // Disables every enabled tap and tells each tap why.
    void disableAll(platform::EventType reason, const platform::Event& event);

  private:
    Scheduler& scheduler_;
    std::vector<std::weak_ptr<TapState>> taps_;
};

}  // namespace quorvane::sim
