#pragma once

// The menu the user is in: the popped-up menu and the submenus opened from it, each in a window
// of its own at the pop-up menu level. One menu is tracked at a time; popping up another first
// dismisses it. Choosing an item closes every menu window, sends the item's action and then
// answers the pop-up with true; dismissing answers false.
//
// The menus follow the pointer: the enabled item under it is highlighted, and one with a
// submenu opens it once the pointer has rested there for submenuDelay (pointing at another item
// of that menu closes it). Off the items a menu highlights only the item whose submenu is open.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/AsyncResult.h"
#include "base/Geometry.h"
#include "base/RunLoop.h"
#include "base/Time.h"
#include "platform/Menu.h"

namespace quorvane::sim {

class SimMenu;
class SimMenuItem;
class SimWindow;
class WindowServer;

class MenuTracker {
  public:
    // How long the pointer rests on an item before its submenu opens; the platform waits a
    // fraction of a second, so that passing over the item on the way elsewhere opens nothing.
    static constexpr Duration submenuDelay = milliseconds(200);

    explicit MenuTracker(WindowServer& server) : server_(server) {}
    ~MenuTracker();
    MenuTracker(const MenuTracker&) = delete;
    MenuTracker& operator=(const MenuTracker&) = delete;

    // Shows `menu` with the positioning item's (or, without one, the menu's) top-left corner at
    // a point in screen coordinates, kept on the screen's visible area.
    AsyncResult<bool> popUp(std::shared_ptr<SimMenu> menu,
                            const platform::MenuItem* positioningItem, Point screenLocation);
    bool isTracking() const { return !levels_.empty(); }
    std::shared_ptr<SimMenu> rootMenu() const;
    // The open menu windows, the popped-up menu's first.
    std::vector<std::shared_ptr<SimWindow>> windows() const;
    bool isMenuWindow(std::uint32_t number) const;
    // The item of `menu` drawn highlighted: the one under the pointer, else the one whose
    // submenu is open.
    const SimMenuItem* highlightedItem(const SimMenu& menu) const;
    // The pointer is over `item` of the open menu `menu` (none: over no item of it), or over no
    // open menu (`menu` null).
    void pointerMoved(const SimMenu* menu, const std::shared_ptr<SimMenuItem>& item);

    // The user: opens the submenus along `path` and chooses its last item. Throws
    // std::invalid_argument naming the item when one is missing, disabled, a separator, or
    // does not lead where the path goes; nothing is chosen then.
    void choose(const std::vector<std::string>& path);
    // Opens the submenu of the item with that title in the deepest open menu.
    void openSubmenu(std::string_view title);
    void dismiss();
    // A release on an item of an open menu.
    void itemClicked(SimMenu& menu, SimMenuItem& item);

  private:
    struct Level {
        std::shared_ptr<SimMenu> menu;
        std::shared_ptr<SimWindow> window;
        // The item whose submenu is open.
        const SimMenuItem* submenuItem = nullptr;
        // The enabled item under the pointer.
        const SimMenuItem* pointed = nullptr;
    };
    // The item the pointer rests on, whose submenu opens when the timer fires.
    struct Rest {
        std::size_t level = 0;
        std::shared_ptr<SimMenuItem> item;
        RunLoop::TimerId timer = 0;
    };

    // Opens a menu window; `anchor` is the top-left corner (screen coordinates).
    void open(std::shared_ptr<SimMenu> menu, Point anchor, double positioningOffset);
    void openSubmenuOf(std::size_t level, SimMenuItem& item);
    std::optional<std::size_t> levelOf(const SimMenu* menu) const;
    void pointAt(std::size_t level, const std::shared_ptr<SimMenuItem>& item);
    void rest(std::size_t level, std::shared_ptr<SimMenuItem> item);
    void restEnded();
    void cancelRest();
    std::shared_ptr<SimMenuItem> chosenItem(std::size_t level, std::string_view title) const;
    void closeFrom(std::size_t level);
    void finish(std::shared_ptr<SimMenuItem> chosen);

    WindowServer& server_;
    std::vector<Level> levels_;
    std::optional<AsyncCompleter<bool>> completer_;
    std::optional<Rest> rest_;
};

}  // namespace quorvane::sim
