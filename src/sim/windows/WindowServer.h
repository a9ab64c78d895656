#pragma once

// The window server of the simulated system: the windows of every application ordered by
// layer, then by recency; the popups extras open when pressed (above the menu bar, under the
// extra, until pressed again, clicked away or closed by themselves); what lies at a point; the
// window list; and choosing menu items.
//
// This folder is where the rest of the window server joins as it is built: panels, menus,
// alerts, event monitors and drawing, each as a part beside this one, reached through the
// world's lock like every other.
//
// Guarded by the world's lock.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "platform/Workspace.h"
#include "sim/apps/Applications.h"
#include "sim/ax/ElementTree.h"
#include "sim/menubar/MenuBar.h"
#include "sim/windows/HitTarget.h"
#include "sim/windows/WindowState.h"
#include "sim/world/Displays.h"
#include "sim/world/Identifiers.h"
#include "sim/world/Scheduler.h"

namespace quorvane::sim {

class WindowServer {
  public:
    // Layers: windows above the main menu's sit over the menu bar.
    static constexpr std::int32_t mainMenuLayer = 24;
    static constexpr std::int32_t statusItemLayer = 25;
    static constexpr std::int32_t popupLayer = 101;

    // Who pressed a status item: the pointer, or Accessibility's press action (which runs this
    // application's button action too).
    enum class PressedBy { pointer, accessibility };

    WindowServer(Displays& displays, Applications& applications, MenuBar& menuBar,
                 ElementTree& elements, Identifiers& identifiers, Scheduler& scheduler);

    // A window of a running application (0 for none), with its element.
    std::uint32_t addWindow(std::int32_t pid, std::int32_t layer, Rect bounds, std::string title);
    void close(std::uint32_t number);
    void closeWindowsOf(std::int32_t pid);
    void closeAllPopups();
    void closePopupsOf(std::int32_t pid);

    const WindowState* window(std::uint32_t number) const;
    std::vector<const WindowState*> frontToBack() const;
    // The status item whose popup is open (the last opened), or 0.
    std::uint64_t openPopupOwner() const;
    std::vector<platform::WindowInfo> popups() const;
    // Windows front to back, then the status item windows right to left, then the menu bars
    // (`options` as the platform's window list takes them).
    std::vector<platform::WindowInfo> windowList(std::uint32_t options) const;

    HitTarget hitTest(Point point) const;

    // A press on a status item: an extra's popup or menu opens, or closes when open.
    void press(StatusItemState& item, PressedBy pressedBy);
    void chooseMenuItem(const Element& menuItem);
    const std::vector<std::string>& chosenMenuItems() const { return chosenMenuItems_; }

    // Takes a status item off the bar, with the popups of its application.
    void removeStatusItem(std::uint64_t id);

  private:
    enum class Layers { aboveMenuBar, belowMenuBar };

    std::optional<HitTarget> windowAt(Point point, Layers layers) const;
    std::optional<HitTarget> menuBarAt(Point point) const;
    std::optional<HitTarget> statusItemAt(Point point) const;
    void openPopup(StatusItemState& item);
    std::optional<std::string> ownerName(std::int32_t pid) const;

    Displays& displays_;
    Applications& applications_;
    MenuBar& menuBar_;
    ElementTree& elements_;
    Identifiers& identifiers_;
    Scheduler& scheduler_;
    std::vector<WindowState> windows_;
    std::vector<std::string> chosenMenuItems_;
};

}  // namespace quorvane::sim
