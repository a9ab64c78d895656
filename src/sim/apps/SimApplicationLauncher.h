#pragma once

// Opening addresses with an application on the simulated desktop. System Settings opens its
// Menu Bar pane (see SystemSettings); no other application opens anything here. The answer
// arrives on the main loop after the launch, as the platform's completion handler does.
// Thread-safe.

#include "base/AsyncResult.h"
#include "platform/ApplicationLauncher.h"
#include "sim/world/World.h"

namespace quorvane::sim {

class SimApplicationLauncher final : public platform::ApplicationLauncher {
  public:
    explicit SimApplicationLauncher(World& world) : world_(world) {}

    AsyncResult<std::optional<platform::RunningApplication>> openURLs(
        std::vector<std::string> urls, std::string applicationPath,
        platform::OpenConfiguration configuration) override;

  private:
    World& world_;
};

}  // namespace quorvane::sim
