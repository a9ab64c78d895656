#pragma once

// The displays of the simulated desktop, reported in window-system coordinates (bottom-left
// origin) as the platform does. Thread-safe.

#include "platform/Screens.h"
#include "sim/world/World.h"

namespace quorvane::sim {

class SimScreens final : public platform::Screens {
  public:
    explicit SimScreens(World& world) : world_(world) {}

    std::vector<platform::Screen> screens() override;
    Subscription observeChanges(std::function<void()> observer) override;

  private:
    World& world_;
};

}  // namespace quorvane::sim
