#pragma once

// The window server's one list of windows: this application's windows and panels, its menus,
// popovers and alerts, other applications' windows and the popups and menus their extras open,
// on screen or not, ordered by level and then by how recently each was ordered front. This is
// what the desktop hit-tests, lists and draws; frames are global, with the origin at the primary
// display's top-left corner and y growing downwards.
//
// Thread-safe: one lock guards the list and nothing is called under it, so the list may be used
// with the world's lock held (the world's parts do) or without it (this application's side).

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "platform/Window.h"

namespace quorvane::sim {

// What a window is to the window server: one of this application's (a document window, a
// panel, a menu, a popover, an alert), or another application's (a document window, or the
// popup an extra opened).
enum class WindowRole { document, panel, menu, popover, alert, popup };

// One row of a menu an extra opened, as the screen shows it.
struct ForeignMenuRow {
    std::uint64_t element = 0;  // the menu item's Accessibility element
    std::string title;
    std::string mark;
    bool separator = false;
    bool enabled = true;
    bool hasSubmenu = false;
    // In the window, top-left origin.
    Rect frame;
};

struct WindowEntry {
    std::uint32_t number = 0;
    std::int32_t owner = 0;
    bool ownedByThisApplication = false;
    WindowRole role = WindowRole::document;
    platform::WindowLevel level = platform::windowLevel::normal;
    Rect frame;
    std::string title;
    bool onScreen = false;
    bool ignoresMouseEvents = false;
    bool hasShadow = true;
    // Larger is further front within the level.
    std::uint64_t order = 0;

    // Other applications' windows: the owner's name, the window's Accessibility element, the
    // status item whose popup it is, and the rows of the extra's menu it shows.
    std::string ownerName;
    std::uint64_t element = 0;
    std::uint64_t popupOf = 0;
    std::vector<ForeignMenuRow> menuRows;

    bool isPopup() const { return popupOf != 0; }
};

class WindowList {
  public:
    using Filter = std::function<bool(const WindowEntry&)>;

    // A new window starts off screen.
    void add(WindowEntry entry);
    void remove(std::uint32_t number);
    // Changes an entry in place; nothing for an unknown number.
    void update(std::uint32_t number, const std::function<void(WindowEntry&)>& change);
    void orderFront(std::uint32_t number);
    void orderOut(std::uint32_t number);

    std::optional<WindowEntry> find(std::uint32_t number) const;
    // Front to back, off-screen windows included.
    std::vector<WindowEntry> all() const;
    // Front to back, on screen only.
    std::vector<WindowEntry> onScreen() const;
    // The frontmost on-screen window under a global point that takes clicks (and that `accept`
    // accepts, when given).
    std::optional<WindowEntry> at(Point point, const Filter& accept = {}) const;
    // Whether an on-screen window passes `test`.
    bool anyOnScreen(const Filter& test) const;

  private:
    std::vector<WindowEntry> sortedLocked(bool onScreenOnly) const;

    mutable std::mutex mutex_;
    std::map<std::uint32_t, WindowEntry> entries_;
    std::uint64_t nextOrder_ = 1;
};

}  // namespace quorvane::sim
