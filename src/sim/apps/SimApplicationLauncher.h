#pragma once

// Opening applications, and addresses with them, on the simulated desktop. System Settings opens
// its Menu Bar pane (see SystemSettings). This application's own bundle opens this very instance,
// or, asked for a new instance, one that the instance launcher starts; no other application opens
// anything here. The answer arrives on the main loop after the launch, as the platform's
// completion handler does. Thread-safe.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/AsyncResult.h"
#include "platform/ApplicationLauncher.h"
#include "sim/world/SimSystemInfo.h"
#include "sim/world/World.h"

namespace quorvane::sim {

class SimApplicationLauncher final : public platform::ApplicationLauncher {
  public:
    // Starts a new instance of this application with these arguments; answers the process
    // identifier the simulated system gives it, none when it cannot start. Called on the main
    // loop, never under the world's lock.
    using InstanceLauncher =
        std::function<std::optional<std::int32_t>(const std::vector<std::string>& arguments)>;

    SimApplicationLauncher(World& world, SimSystemInfo& systemInfo,
                           InstanceLauncher instanceLauncher = {})
        : world_(world), systemInfo_(systemInfo), instanceLauncher_(std::move(instanceLauncher)) {}

    AsyncResult<std::optional<platform::RunningApplication>> openURLs(
        std::vector<std::string> urls, std::string applicationPath,
        platform::OpenConfiguration configuration) override;
    AsyncResult<std::optional<platform::RunningApplication>> openApplication(
        std::string applicationPath, platform::OpenConfiguration configuration) override;

  private:
    bool isOwnBundle(const std::string& applicationPath);
    // Main loop, without the world's lock.
    std::optional<platform::RunningApplication> openOwnBundle(
        const platform::OpenConfiguration& configuration);
    platform::RunningApplication ownInstance(std::int32_t processIdentifier);

    World& world_;
    SimSystemInfo& systemInfo_;
    InstanceLauncher instanceLauncher_;
};

}  // namespace quorvane::sim
