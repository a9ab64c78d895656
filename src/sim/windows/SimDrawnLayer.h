#pragma once

// A drawn layer of the simulated platform: shapes in its own coordinates. It takes no clicks
// and is no accessibility element unless told otherwise.

#include "platform/DrawnLayer.h"
#include "sim/windows/SimView.h"

namespace quorvane::sim {

class SimDrawnLayer final : public SimView, public platform::DrawnLayer {
  public:
    SimDrawnLayer() { setAllowsHitTesting(false); }

    ViewKind kind() const override { return ViewKind::drawnLayer; }

    std::vector<platform::Shape> shapes() const override { return shapes_; }
    void setShapes(std::vector<platform::Shape> shapes) override { shapes_ = std::move(shapes); }

  private:
    std::vector<platform::Shape> shapes_;
};

}  // namespace quorvane::sim
