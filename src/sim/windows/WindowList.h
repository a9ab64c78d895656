#pragma once

// The window server's list of windows of every application, on screen or not, ordered by
// level and then by how recently each was ordered front. This is what the desktop hit-tests
// and lists (windows of other applications included); frames are global, with the origin at the
// primary display's top-left corner and y growing downwards.
//
// Thread-safe: one lock guards the list and nothing is called under it.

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

// What a window of this application is to the window server (other applications' windows are
// documents).
enum class WindowRole { document, panel, menu, popover, alert };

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
};

class WindowList {
  public:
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
    // The frontmost on-screen window under a global point that takes clicks.
    std::optional<WindowEntry> at(Point point) const;

  private:
    std::vector<WindowEntry> sortedLocked(bool onScreenOnly) const;

    mutable std::mutex mutex_;
    std::map<std::uint32_t, WindowEntry> entries_;
    std::uint64_t nextOrder_ = 1;
};

}  // namespace quorvane::sim
