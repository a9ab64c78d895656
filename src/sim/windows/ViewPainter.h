#pragma once

// Draws a window's view tree: each view's layer (background, border, rounded corners), its
// content by kind (buttons with their bezels, labels in their lines, images, scrollers,
// progress, drawn shapes, menu rows), clipped by scroll views and masking layers.

#include "base/Geometry.h"

namespace quorvane::sim {

class Canvas;
class SimView;

class ViewPainter {
  public:
    // `content` is the window's content area on the canvas.
    static void paint(Canvas& canvas, SimView& root, const Rect& content);
};

}  // namespace quorvane::sim
