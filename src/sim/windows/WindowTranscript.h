#pragma once

// What the windows show, as text: one line per on-screen window, front to back, and under each
// of this application's windows one line per shown view, indented by depth. The same windows
// always give the same bytes.
//
//   window 7 panel "Hidden items" level 101 at (1290,30) 120x78 key id Quorvane.hiddenItemsPanel
//     effect popover (0,0) 120x78
//       scroll (0,0) 120x78 scrolled (0,0)
//         view flipped (0,0) 120x78
//           button image symbol:wifi (12,12) 40x40 id Quorvane.hiddenItem.A tag 1 help "Wi-Fi"
//
// Window frames are global (top-left origin); view frames are in the window's content area,
// also with a top-left origin. A scroll view's clip view is left out: its document view follows
// directly. Menu windows list their rows. Windows of other applications get their line (with
// the owner's name), and the menus their extras opened list their rows:
//
//   window 31 app "Dropbox" popup "" level 101 at (1164,24) 220x54
//     item "Preferences…"
//     separator
//     item "Pause Syncing" disabled

#include <string>

#include "sim/windows/WindowList.h"

namespace quorvane::sim {

class SimWindow;
class WindowServer;

class WindowTranscript {
  public:
    // Every on-screen window.
    static std::string describe(WindowServer& server);
    static std::string describe(WindowServer& server, SimWindow& window);
    // One window of any application.
    static std::string describe(WindowServer& server, const WindowEntry& entry);
};

}  // namespace quorvane::sim
