#pragma once

// The login item service on the simulated desktop: this application's login item as the world
// keeps it (see LoginItemRegistry), and System Settings brought forward at its Login Items.
// Main thread only, as the service is.

#include "platform/LoginItems.h"
#include "sim/world/World.h"

namespace quorvane::sim {

class SimLoginItems final : public platform::LoginItems {
  public:
    explicit SimLoginItems(World& world) : world_(world) {}

    platform::LoginItemStatus status() override;
    void registerMainApplication() override;
    void unregisterMainApplication() override;
    void openSystemSettingsLoginItems() override;

  private:
    World& world_;
};

}  // namespace quorvane::sim
