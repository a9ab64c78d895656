#pragma once

// The clip view of a simulated scroll view: it shows its one subview, the document view, from
// the scroll position (its bounds origin). Flipped when the document view is.

#include "platform/Containers.h"
#include "sim/windows/SimView.h"

namespace quorvane::sim {

class SimClipView final : public SimView, public platform::ClipView {
  public:
    SimClipView() = default;

    ViewKind kind() const override { return ViewKind::clip; }
    bool isFlipped() const override;

    Rect constrainBoundsRect(const Rect& proposed) const override;
    void scrollToPoint(Point origin) override;
    Rect documentRect() const override;

    SimView* document() const;
    // Keeps the scroll position inside the document after its size changed.
    void constrainScrollPosition();
};

}  // namespace quorvane::sim
