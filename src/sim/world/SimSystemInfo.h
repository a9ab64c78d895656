#pragma once

// What the simulated system tells about itself and this process. The process identifier,
// arguments and executable path are the ones the desktop was given; uptime is the run loop's
// clock. Thread-safe: all of it is fixed when the world is made.

#include "platform/SystemInfo.h"
#include "sim/world/World.h"

namespace quorvane::sim {

class SimSystemInfo final : public platform::SystemInfo {
  public:
    explicit SimSystemInfo(World& world) : world_(world) {}

    platform::OperatingSystemVersion operatingSystemVersion() override;
    std::optional<std::string> mainBundleIdentifier() override;
    std::optional<std::string> mainBundleInfoValue(std::string_view key) override;
    std::string mainBundlePath() override;
    std::string executablePath() override;
    std::int32_t processIdentifier() override;
    std::string processName() override;
    std::vector<std::string> arguments() override;
    std::vector<std::string> preferredLocalizations() override;
    Duration systemUptime() override;

  private:
    World& world_;
};

}  // namespace quorvane::sim
