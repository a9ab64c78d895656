#pragma once

// An event tap handed to the application: the system's record of it changes only under the
// world's lock, and only while the world exists. Destroying it invalidates the tap.

#include <memory>

#include "platform/InputEvents.h"
#include "sim/input/EventTaps.h"
#include "sim/world/Scheduler.h"

namespace quorvane::sim {

class SimEventTap final : public platform::EventTap {
  public:
    SimEventTap(Scheduler& scheduler, std::shared_ptr<TapState> state)
        : scheduler_(scheduler), alive_(scheduler.lifetime()), state_(std::move(state)) {}
    ~SimEventTap() override;

    bool attach(RunLoop& loop) override;
    void detach() override;
    void setEnabled(bool enabled) override;
    bool isEnabled() const override;
    void invalidate() override;

  private:
    Scheduler& scheduler_;  // reached only while `alive_` holds
    std::weak_ptr<const int> alive_;
    std::shared_ptr<TapState> state_;
};

}  // namespace quorvane::sim
