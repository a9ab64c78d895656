#pragma once

// What lies where on the displays: the system-wide hit test (windows above the menu bar, the
// menu bar strip with its status items and application menus, then the windows below), and the
// window list the workspace reports (every window front to back, then the status item windows
// right to left, then the menu bars).
//
// Guarded by the world's lock; it keeps no state of its own.

#include <cstdint>
#include <optional>
#include <vector>

#include "base/Geometry.h"
#include "platform/Workspace.h"
#include "sim/apps/Applications.h"
#include "sim/ax/ElementTree.h"
#include "sim/menubar/MenuBar.h"
#include "sim/windows/HitTarget.h"
#include "sim/windows/WindowList.h"
#include "sim/world/Displays.h"

namespace quorvane::sim {

class ScreenMap {
  public:
    // The menu bars' window numbers start here, one per display.
    static constexpr std::uint32_t firstMenuBarWindow = 1'000'000;

    ScreenMap(const WindowList& list, const Displays& displays, const Applications& applications,
              const MenuBar& menuBar, const ElementTree& elements)
        : list_(list),
          displays_(displays),
          applications_(applications),
          menuBar_(menuBar),
          elements_(elements) {}

    HitTarget hitTest(Point point) const;
    // The menu bar strip alone: a status item, an application menu or the blank bar; none
    // outside every strip.
    std::optional<HitTarget> menuBarAt(Point point) const;
    // `options` as the platform's window list takes them.
    std::vector<platform::WindowInfo> windowList(std::uint32_t options) const;

  private:
    enum class Levels { aboveMenuBar, belowMenuBar };

    std::optional<HitTarget> windowAt(Point point, Levels levels) const;
    std::optional<HitTarget> statusItemAt(Point point) const;
    std::optional<std::string> ownerName(std::int32_t pid) const;

    const WindowList& list_;
    const Displays& displays_;
    const Applications& applications_;
    const MenuBar& menuBar_;
    const ElementTree& elements_;
};

}  // namespace quorvane::sim
