#pragma once

// The system status bar of the simulated desktop: this application's status items share the
// menu bar with the other applications' extras and are laid out with them. Main thread only.

#include "platform/StatusBar.h"
#include "sim/world/World.h"

namespace quorvane::sim {

class SimStatusBar final : public platform::StatusBar {
  public:
    explicit SimStatusBar(World& world) : world_(world) {}

    std::shared_ptr<platform::StatusItem> statusItem(double length) override;
    void removeStatusItem(const std::shared_ptr<platform::StatusItem>& item) override;
    double thickness() override;
    std::optional<platform::ApplicationEvent> currentEvent() override;

  private:
    World& world_;
};

}  // namespace quorvane::sim
