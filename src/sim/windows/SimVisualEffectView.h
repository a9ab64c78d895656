/*
 * Stores a material, blending mode and state on top of SimView's tree, sizing and event behaviour,
 * and reports its own kind so that code walking the tree can tell it from a plain view.
 */
#pragma once

// A visual-effect view of the simulated platform: a plain view drawn in its material's colour.

#include "platform/Containers.h"
#include "sim/windows/SimView.h"

namespace quorvane::sim {

class SimVisualEffectView final : public SimView, public platform::VisualEffectView {
  public:
    explicit SimVisualEffectView(const Rect& frame) : SimView(frame) {}

    ViewKind kind() const override { return ViewKind::visualEffect; }

    Material material() const override { return material_; }
    // Records the value and nothing more; no layout pass is requested here.
    void setMaterial(Material material) override { material_ = material; }
    BlendingMode blendingMode() const override { return blending_; }
    void setBlendingMode(BlendingMode mode) override { blending_ = mode; }
    State state() const override { return state_; }
    void setState(State state) override { state_ = state; }

  private:
    Material material_ = Material::windowBackground;
    BlendingMode blending_ = BlendingMode::behindWindow;
    State state_ = State::followsWindowActiveState;
};

}  // namespace quorvane::sim
