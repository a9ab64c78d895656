#pragma once

// The image services of the simulated desktop: a fixed catalogue of system symbol names.

#include <set>
#include <string>

#include "platform/Graphics.h"

namespace quorvane::sim {

class SimGraphics final : public platform::Graphics {
  public:
    SimGraphics();

    std::optional<platform::Image> symbolImage(std::string_view name) override;

  private:
    std::set<std::string, std::less<>> symbols_;
};

}  // namespace quorvane::sim
