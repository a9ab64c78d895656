#pragma once

// Pictures of a display: the desktop's background, then the windows on the display and the
// given layers from the lowest level up (windows of one level back to front), at one pixel per
// point. Drawing happens only here, when a picture is asked for.

#include <string>
#include <vector>

#include "base/Geometry.h"
#include "sim/windows/Bitmap.h"
#include "sim/windows/WindowList.h"

namespace quorvane::sim {

class ScreenLayer;
class WindowServer;

class ScreenPainter {
  public:
    explicit ScreenPainter(WindowServer& server) : server_(server) {}

    // `screen` is the display's global frame (top-left origin).
    Bitmap paint(const Rect& screen, const std::vector<ScreenLayer*>& layers = {}) const;
    std::string png(const Rect& screen, const std::vector<ScreenLayer*>& layers = {}) const {
        return paint(screen, layers).encodePng();
    }
    // One window alone on a transparent picture of its frame (cut to the largest picture a
    // bitmap holds), as a picture of that window is taken.
    Bitmap paintWindow(const WindowEntry& entry) const;

  private:
    WindowServer& server_;
};

}  // namespace quorvane::sim
