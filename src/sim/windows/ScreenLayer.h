#pragma once

// Something the screen shows at a window level that is not a window of the window server (the
// menu bar and its status items, drawn by the desktop). Layers and windows are drawn together,
// lowest level first; a layer goes below the windows of its own level.

#include "base/Geometry.h"
#include "platform/Window.h"

namespace quorvane::sim {

class Canvas;

class ScreenLayer {
  public:
    virtual ~ScreenLayer() = default;
    virtual platform::WindowLevel level() const = 0;
    // Draws in global coordinates (top-left origin); the canvas already maps them onto the
    // display whose global frame is `screen`.
    virtual void paint(Canvas& canvas, const Rect& screen) = 0;
};

}  // namespace quorvane::sim
