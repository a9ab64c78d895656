#pragma once

// The controller behind the shelf: decides which hidden items the panel lists, shows the panel
// under the toggle in the right state (loading, failed, empty, a message, or the list), checks
// in the background whether listed items it has not seen hidden are in fact visible, and opens
// the item the user picks (ShelfOpener), undoing any temporary move or exposure once the
// activation is over or interrupted.
//
// Main thread only. The visibility check (`lookup`) and the activation are tasks on the main
// loop owned here, so they end with the shelf; they hold the menu bar controller weakly and end
// when it goes. A generation counter, raised by every interrupt, decides whether a finished
// activation may still clean up and reopen the panel.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/RunLoop.h"
#include "base/StringTable.h"
#include "base/Task.h"
#include "base/TaskHandle.h"
#include "base/ThreadChecker.h"
#include "items/NativeMenuItems.h"
#include "layout/MenuBarPositionTable.h"
#include "menubar/MenuBarShelf.h"
#include "platform/Platform.h"
#include "shelf/HiddenItemsPanel.h"
#include "shelf/ShelfInventory.h"
#include "shelf/ShelfOpener.h"

namespace quorvane {

class HiddenItemsShelf final : public MenuBarShelf {
  public:
    struct Services {
        RunLoop& loop;
        platform::Platform& platform;
        const StringTable& strings;
    };

    // An item closer than this to the menu bar's middle is on the menu bar row.
    static constexpr double barRowTolerance = 30;
    // Slack at the toggle's right edge for an item that counts as right of it.
    static constexpr double toggleEdgeSlack = 2;

    // `table` is the application's one position table.
    HiddenItemsShelf(Services services, std::shared_ptr<MenuBarPositionTable> table);
    HiddenItemsShelf(const HiddenItemsShelf&) = delete;
    HiddenItemsShelf& operator=(const HiddenItemsShelf&) = delete;
    ~HiddenItemsShelf() override;

    // MenuBarShelf.
    void interrupt(MenuBarController& bar) override;
    void show(MenuBarController& bar, std::optional<std::string> message) override;
    bool isPanelVisible() const override;
    void closePanel() override;
    void observe(std::vector<NativeMenuItem> items) override;
    double lastDismissal() const override { return lastDismissal_; }
    NativeMenuItems& native() override { return native_; }

    MenuBarPositionTable& table() { return *table_; }
    HiddenItemsPanel& panel() { return *panel_; }
    // The names this application goes by, kept out of remembered items.
    const std::set<std::string>& ownerNames() const { return ownerNames_; }
    const std::vector<NativeMenuItem>& observed() const { return observed_; }
    bool hasSnapshot() const { return hasSnapshot_; }
    bool isActivating() const { return static_cast<bool>(activation_); }
    bool isCheckingVisibility() const { return static_cast<bool>(lookup_); }
    bool temporaryPosition() const { return opener_.temporaryPosition(); }
    std::int64_t generation() const { return generation_; }

    // The listed candidates and the hidden ones among them, in order.
    ShelfInventory inventory();

  private:
    struct Listing {
        std::vector<NativeMenuItem> items;
        ShelfLoading loading = ShelfLoading::finished;
        std::optional<std::string> message;
    };

    void render(MenuBarController& bar, Listing listing, std::vector<NativeMenuItem> all);
    void select(const NativeMenuItem& item, Point point, std::vector<NativeMenuItem> all,
                MenuBarController& bar);
    // Undoes a temporary move or exposure; throws the undo's error.
    void restore(MenuBarController& bar);
    std::set<std::string> unconfirmed(const std::vector<NativeMenuItem>& hidden) const;
    std::optional<std::string> statusMessage(bool failed, std::optional<std::string> message);
    std::set<std::string> computeOwnerNames();

    static Task<void> checkVisibility(HiddenItemsShelf* self, std::weak_ptr<MenuBarController> bar,
                                      ShelfInventory inventory, std::vector<NativeMenuItem> entries,
                                      Listing listing, Rect toggleFrame, double barMiddle);
    static Task<void> activate(HiddenItemsShelf* self, std::weak_ptr<MenuBarController> bar,
                               NativeMenuItem item, Point point, std::vector<NativeMenuItem> all,
                               std::int64_t generation);

    Services services_;
    ThreadChecker mainThread_;
    // Goes first in the destructor: callbacks that outlive the shelf find it expired.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    NativeMenuItems native_;
    std::shared_ptr<MenuBarPositionTable> table_;
    std::set<std::string> ownerNames_;
    std::shared_ptr<HiddenItemsPanel> panel_;
    ShelfOpener opener_;
    std::vector<NativeMenuItem> observed_;
    bool hasSnapshot_ = false;
    double lastDismissal_ = 0;
    std::int64_t generation_ = 0;
    // Last, so that they end before what they use.
    TaskHandle lookup_;
    TaskHandle activation_;
};

}  // namespace quorvane
