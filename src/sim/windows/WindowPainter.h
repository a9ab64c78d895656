#pragma once

// Draws one window of the window list in global coordinates: its shadow, its body by role (a
// titled window's title bar with its buttons and title, a menu's rounded body, a popover with
// its arrow), then its views. Windows of other applications are drawn as plain titled windows.

#include "sim/windows/WindowList.h"

namespace quorvane::sim {

class Canvas;
class WindowServer;

class WindowPainter {
  public:
    static void paint(Canvas& canvas, WindowServer& server, const WindowEntry& entry);
};

}  // namespace quorvane::sim
