#pragma once

// What each display of the desktop shows, as text and as a picture: its menu bar (the line
// MenuBarRenderer writes; in pictures the strip with its menus and items), then every window on
// it by level, front to back (each window belongs to the display that holds its centre, else
// the first it overlaps), with this application's popovers, menus and alerts among them.
//
//   Display 1 "Built-in Retina Display" 1728x1117 at (0,0): Apple Finder File ... [Wed 9:41]
//   window 31 app "Dropbox" popup "" level 101 at (1164,32) 360x500
//   window 7 panel "" level 101 at (1290,40) 248x132 key id Quorvane.hiddenItemsPanel
//     ...
//
// The same desktop always gives the same bytes; nothing is drawn unless a picture is asked
// for. Main thread only.

#include <cstddef>
#include <string>
#include <vector>

#include "sim/windows/Bitmap.h"
#include "sim/windows/WindowServer.h"
#include "sim/world/World.h"

namespace quorvane::sim {

class DesktopScreen {
  public:
    DesktopScreen(World& world, WindowServer& server) : world_(world), server_(server) {}

    std::size_t displayCount();
    // Every display, one after the other.
    std::string transcript();
    // Throws std::out_of_range for a display that is not there.
    std::string transcript(std::size_t display);
    Bitmap picture(std::size_t display);
    std::string png(std::size_t display) { return picture(display).encodePng(); }
    // This application's window with that number alone, cut to its frame; throws
    // std::out_of_range for a window that is not on screen.
    Bitmap windowPicture(std::uint32_t window);

  private:
    // The on-screen windows front to back, each under the display it belongs to.
    std::vector<std::vector<WindowEntry>> windowsByDisplay(const std::vector<MenuBarView>& bars);
    MenuBarView bar(std::size_t display, std::vector<MenuBarView>& bars);

    World& world_;
    WindowServer& server_;
};

}  // namespace quorvane::sim
