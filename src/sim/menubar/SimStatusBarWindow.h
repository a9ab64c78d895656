#pragma once

// The window the system shows one of this application's status items in, while the item is
// visible and laid out. Its content view is as wide as the button's superview plus a padding
// constant, which newer systems set for tiny lengths; only that constant is the window's own to
// change. Main thread only.

#include <cstdint>

#include "platform/StatusBar.h"
#include "sim/world/World.h"

namespace quorvane::sim {

class SimStatusBarWindow final : public platform::StatusBarWindow {
  public:
    SimStatusBarWindow(World& world, std::uint64_t item) : world_(world), item_(item) {}

    Rect frame() override;
    std::optional<platform::ViewRef> contentView() override;
    std::vector<platform::LayoutConstraint> constraintsAffectingLayout(
        platform::ViewRef view, platform::LayoutOrientation orientation) override;
    bool setConstraintConstant(std::uint64_t constraint, double constant) override;

  private:
    World& world_;
    std::uint64_t item_;
};

}  // namespace quorvane::sim
