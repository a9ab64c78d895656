#pragma once

// The other applications' windows: their plain windows, and the popups their extras open when
// pressed (above the menu bar, under the extra, until pressed again, clicked away or closed by
// themselves), each with its Accessibility element, all in the window server's one list. An
// extra whose press opens a menu shows it in such a popup, row by row; a click on an enabled row
// chooses the item, as choosing it through Accessibility does.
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
#include "sim/windows/WindowList.h"
#include "sim/world/Displays.h"
#include "sim/world/Identifiers.h"
#include "sim/world/Scheduler.h"

namespace quorvane::sim {

class ForeignWindows {
  public:
    // Who pressed a status item: the pointer, or Accessibility's press action (which runs this
    // application's button action too).
    enum class PressedBy { pointer, accessibility };

    ForeignWindows(WindowList& list, Displays& displays, Applications& applications,
                   MenuBar& menuBar, ElementTree& elements, Identifiers& identifiers,
                   Scheduler& scheduler);

    // A window of a running application other than this one (0 for none), shown at once, with
    // its element.
    std::uint32_t addWindow(std::int32_t pid, platform::WindowLevel level, Rect bounds,
                            std::string title);
    void close(std::uint32_t number);
    void closeWindowsOf(std::int32_t pid);
    void closeAllPopups();
    void closePopupsOf(std::int32_t pid);

    // Front to back.
    std::vector<WindowEntry> windows() const;
    // The status item whose popup is open (the last opened), or 0.
    std::uint64_t openPopupOwner() const;
    std::vector<platform::WindowInfo> popups() const;

    // A press on a status item: an extra's popup or menu opens, or closes when open.
    void press(StatusItemState& item, PressedBy pressedBy);
    // A click at a global point of a popup: a menu row there is chosen when it is enabled.
    void clickPopup(const WindowEntry& popup, Point point);
    void chooseMenuItem(const Element& menuItem);
    // The item that `titles` lead to through the submenus of the menu item `row`, as the user
    // reaches it by pointing along them. Throws std::invalid_argument naming the first title
    // that is not there, is disabled, or does not lead where the titles go.
    const Element& submenuItem(std::uint64_t row, const std::vector<std::string>& titles) const;
    const std::vector<std::string>& chosenMenuItems() const { return chosenMenuItems_; }

    // Takes a status item off the bar, with the popups of its application.
    void removeStatusItem(std::uint64_t id);

  private:
    std::vector<std::uint32_t> numbersWhere(const WindowList::Filter& test) const;
    void openPopup(StatusItemState& item);
    std::vector<ForeignMenuRow> menuRows(const Element& menu, double width) const;
    std::string ownerName(std::int32_t pid) const;

    WindowList& list_;
    Displays& displays_;
    Applications& applications_;
    MenuBar& menuBar_;
    ElementTree& elements_;
    Identifiers& identifiers_;
    Scheduler& scheduler_;
    std::vector<std::string> chosenMenuItems_;
};

}  // namespace quorvane::sim
