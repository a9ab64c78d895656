#pragma once

// This application's side of the simulated window server: its windows with their key and main
// status, its modal alerts, open menus and shown popovers, on the desktop's one window list
// (which the world's parts share for other applications' windows and popups), and the
// conversion between screen coordinates (bottom-left origin, as windows and screens report them)
// and global ones (top-left origin, as the desktop and Accessibility use them).
//
// The desktop attaches through WindowServerHost (what the server asks of it) and the window
// list (which the desktop hit-tests and lists from any thread). Everything else is main thread
// only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "platform/Screens.h"
#include "platform/WindowRef.h"
#include "sim/windows/MenuTracker.h"
#include "sim/windows/WindowFocus.h"
#include "sim/windows/WindowList.h"

namespace quorvane {
class RunLoop;
}

namespace quorvane::sim {

class SimAlert;
class SimMenu;
class SimPopover;
class SimView;
class SimWindow;
class WindowServerHost;

class WindowServer {
  public:
    WindowServer(RunLoop& loop, WindowServerHost& host, WindowList& list);
    ~WindowServer();
    WindowServer(const WindowServer&) = delete;
    WindowServer& operator=(const WindowServer&) = delete;

    RunLoop& loop() const { return loop_; }
    WindowServerHost& host() const { return host_; }

    // The window list of every application (thread-safe).
    WindowList& list() const { return list_; }
    std::vector<WindowEntry> windowsFrontToBack() const { return list_.onScreen(); }
    std::vector<WindowEntry> allWindows() const { return list_.all(); }
    std::optional<WindowEntry> windowEntry(std::uint32_t number) const {
        return list_.find(number);
    }
    // The frontmost on-screen window under a global point that takes clicks.
    std::optional<WindowEntry> windowAt(Point globalPoint) const { return list_.at(globalPoint); }

    // This application's windows that are not released, front to back (on-screen ones first).
    std::vector<std::shared_ptr<SimWindow>> windows() const;
    std::shared_ptr<SimWindow> window(platform::WindowRef ref) const;
    WindowFocus& focus() { return focus_; }
    MenuTracker& menus() { return menus_; }

    // The application's main menu: the desktop's menu bar shows its top-level items.
    void setMainMenu(std::shared_ptr<SimMenu> menu);
    std::shared_ptr<SimMenu> mainMenu() const { return mainMenu_.lock(); }
    // Its top-level titles, left to right (an item without a title shows its submenu's).
    std::vector<std::string> mainMenuTitles() const;
    // A menu's items changed: when it is the main menu, the menu bar follows.
    void menuChanged(const SimMenu& menu);

    // Displays and coordinates.
    std::vector<platform::Screen> screens() const;
    Rect toGlobal(const Rect& screenRect) const;
    Point toGlobal(Point screenPoint) const;
    Point toScreen(Point globalPoint) const;
    // The frames of this application's windows follow a change of the primary display.
    void screensChanged();

    // Modal alerts: the top one takes every click and key of the application.
    void beginModal(SimAlert& alert, SimWindow& window);
    void endModal(SimAlert& alert);
    SimAlert* modalAlert() const;
    SimWindow* modalWindow() const;

    // Shown popovers.
    void popoverShown(SimPopover& popover);
    void popoverClosed(SimPopover& popover);
    // Closes the transient popovers a mouse down outside them dismisses (one in `clicked`,
    // the window the click went to, stays).
    void dismissTransientPopovers(std::optional<platform::WindowRef> clicked);
    // The shown popover whose window this is.
    SimPopover* popoverFor(const SimWindow& window) const;

    // The first view with that accessibility identifier in the on-screen windows, front to
    // back, laid out; none when no such view is shown.
    SimView* findView(std::string_view identifier);
    // Every view that passes `test` in the on-screen windows, front to back, laid out.
    std::vector<SimView*> findViews(const std::function<bool(const SimView&)>& test);
    // The on-screen windows of this application with that accessibility identifier, front to
    // back.
    std::vector<WindowEntry> findWindows(std::string_view identifier) const;
    // A view's rectangle in global coordinates.
    Rect globalFrame(const SimView& view) const;
    // The part of it not clipped away by a scroll view or its window, in global coordinates;
    // empty when none of it shows.
    Rect globalVisibleFrame(const SimView& view) const;

    // For SimWindow.
    void windowCreated(const std::shared_ptr<SimWindow>& window);
    void windowDestroyed(std::uint32_t number);
    void windowReleased(SimWindow& window);
    void windowChanged(const SimWindow& window);
    void orderFront(SimWindow& window);
    void orderOut(SimWindow& window);
    bool isOnScreen(const SimWindow& window) const;
    std::weak_ptr<int> aliveToken() const { return alive_; }

  private:
    SimView* findShown(const std::function<bool(const SimView&)>& test);
    WindowEntry entryFor(const SimWindow& window) const;
    double primaryHeight() const;

    RunLoop& loop_;
    WindowServerHost& host_;
    WindowList& list_;
    WindowFocus focus_;
    MenuTracker menus_;
    std::vector<std::weak_ptr<SimWindow>> windows_;
    // The window list keeps the windows that are on screen.
    std::vector<std::shared_ptr<SimWindow>> shown_;
    std::vector<std::pair<SimAlert*, std::weak_ptr<SimWindow>>> modal_;
    std::vector<SimPopover*> popovers_;
    std::weak_ptr<SimMenu> mainMenu_;
    // Declared last, so that it goes first: windows destroyed with the server skip it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace quorvane::sim
