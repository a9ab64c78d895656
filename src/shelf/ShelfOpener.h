#pragma once

// Opens an item picked in the shelf, trying in turn: a press on its live element, its menu
// mirrored as a menu of this application, a temporary move next to the clock through the
// position table (27.0.0 and later), and a moment of the hidden section shown; then one last
// press wherever the element is. A press is watched: the activation lasts until the popup
// windows it opened have closed. What the opening changed for the moment (the move, the
// exposure) stays until `restore`.
//
// Main thread; the element lookups and presses go through the menu bar reader's queue, and
// every wait is on the loop's clock and ends with CancellationError when the task is cancelled.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/Task.h"
#include "base/Time.h"
#include "items/NativeMenuItem.h"
#include "items/NativeMenuReader.h"
#include "platform/Platform.h"

namespace quorvane {

class MenuBarController;
class MenuBarPositionTable;
class StringTable;

class ShelfOpener {
  public:
    // Shows an item's menu and gives the element of the command chosen: none when nothing was
    // chosen; fails with ShelfOpener::MenuUnavailable when the menu could not be shown.
    struct MenuChoice {
        bool presented = false;
        std::optional<platform::AXElement> command;
    };
    using MenuChooser = std::function<Task<MenuChoice>(platform::AXElement menu, Point point)>;

    struct Services {
        RunLoop& loop;
        platform::Platform& platform;
        const StringTable& strings;
        NativeMenuReader& reader;
        MenuBarPositionTable& table;
        const std::set<std::string>& ownerNames;
    };

    static constexpr Duration pressTimeout = seconds(0.35);
    static constexpr Duration pressSettle = seconds(0.24);
    static constexpr Duration popupPoll = seconds(0.18);
    static constexpr Duration targetPoll = seconds(0.08);
    static constexpr Duration moveWait = seconds(0.75);
    static constexpr Duration exposureWait = seconds(1.5);

    ShelfOpener(Services services, MenuChooser chooseFromMenu);
    ShelfOpener(const ShelfOpener&) = delete;
    ShelfOpener& operator=(const ShelfOpener&) = delete;

    // Fails with NativeMenuError (missing, unverified), ShelfOpenError, the position table's
    // errors, or CancellationError; also when the controller goes.
    Task<void> open(NativeMenuItem item, Point point, std::vector<NativeMenuItem> all,
                    std::weak_ptr<MenuBarController> bar);
    // Undoes a temporary move (this opening's, or any left on record) and an exposure; throws
    // the move's undo error, after which the move stays on record for the next try.
    void restore(MenuBarController& bar);
    bool temporaryPosition() const { return temporaryPosition_; }

    // The numbers of the on-screen windows of that process above the normal level and taller
    // than the menu bar.
    std::set<std::uint32_t> popupWindows(std::int32_t pid);

  private:
    using OwnerMatch = NativeMenuReader::OwnerMatch;

    // Whether the application the item had when it was picked still runs as that bundle.
    bool stillRunning(const NativeMenuItem& item);
    Task<void> pressAndWatch(platform::AXElement element, NativeMenuItem item);
    Task<std::optional<platform::AXElement>> waitForTarget(NativeMenuItem item, OwnerMatch match,
                                                           Duration timeout);
    // The steps after the element was not found at once; each answers whether it opened it.
    Task<bool> openThroughMenu(const NativeMenuItem& item, Point point);
    Task<bool> openThroughMove(const NativeMenuItem& item, const std::vector<NativeMenuItem>& all,
                               OwnerMatch match, std::weak_ptr<MenuBarController> bar);
    Task<bool> openThroughExposure(const NativeMenuItem& item, OwnerMatch match,
                                   std::weak_ptr<MenuBarController> bar);
    Task<void> pressFound(platform::AXElement element, const NativeMenuItem& item);

    Services services_;
    MenuChooser chooseFromMenu_;
    bool temporaryPosition_ = false;
};

}  // namespace quorvane
