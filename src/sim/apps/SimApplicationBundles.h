#pragma once

// The application bundles of the simulated system: those of the applications it ran or runs
// and of those the scenario installed, found by their location. Thread-safe.

#include "platform/ApplicationBundles.h"
#include "sim/world/World.h"

namespace quorvane::sim {

class SimApplicationBundles final : public platform::ApplicationBundles {
  public:
    explicit SimApplicationBundles(World& world) : world_(world) {}

    std::optional<platform::BundleInfo> bundle(std::string_view path) override;

  private:
    World& world_;
};

}  // namespace quorvane::sim
