#pragma once

// The menu bar of the simulated system: the status items (other applications' extras and this
// application's own), the order the system keeps for them, and their layout.
//
// The status items of the menu bar display sit from its right edge leftwards, each as wide as
// its window, in the order the system keeps: from 27.0.0 on the weights of the position table
// file, before that a list that command-drags change (MenuBarLayout says where each goes), which
// the system keeps in the home at each change so that it outlives the application's process.
// Items the order does not know yet join at its left end. A layout runs on the main
// loop after any change that needs one; editing the file alone changes nothing until then.
//
// Guarded by the world's lock. Button actions run on the main loop, without the lock.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/StatusBar.h"
#include "sim/apps/Applications.h"
#include "sim/ax/ElementTree.h"
#include "sim/files/KeptOrderFile.h"
#include "sim/files/PositionTableFile.h"
#include "sim/menubar/KeptOrder.h"
#include "sim/menubar/MenuBarLayout.h"
#include "sim/menubar/MenuBarView.h"
#include "sim/menubar/PlacedItem.h"
#include "sim/menubar/StatusItemState.h"
#include "sim/world/Displays.h"
#include "sim/world/Identifiers.h"
#include "sim/world/Scheduler.h"

namespace quorvane::sim {

class MenuBar {
  public:
    enum class OrderSource { keptOrder, positionTable };

    struct Config {
        OrderSource source = OrderSource::positionTable;
        WeightOrder weightOrder = WeightOrder::descending;
        // The owner part of this application's keys: its bundle identifier.
        std::string ownOwner;
    };

    MenuBar(Config config, Displays& displays, Applications& applications, ElementTree& elements,
            Identifiers& identifiers, Scheduler& scheduler, PositionTableFile& table,
            KeptOrderFile& keptOrderFile);

    bool usesPositionTable() const { return config_.source == OrderSource::positionTable; }

    // The scenario's order, once its applications run: without a table file one is made from
    // `positions` and the extras it does not name (left of them, as listed); the kept order
    // starts from the home's record of it, or `order` without one, and gets the extras it lacks
    // at its left end, as listed.
    void adoptScenarioOrder(const Weights& positions, const std::vector<std::string>& order);

    // Items that were not removed.
    StatusItemState* item(std::uint64_t id);
    const StatusItemState* item(std::uint64_t id) const;
    // Removed ones too.
    const StatusItemState* record(std::uint64_t id) const;
    const std::map<std::uint64_t, StatusItemState>& records() const { return items_; }
    std::vector<std::uint64_t> itemsOf(std::int32_t pid) const;

    std::uint64_t addExtra(ApplicationState& owner, const ScenarioExtra& extra);
    std::uint64_t addOwn(double length);
    // Takes the item out of the bar and its element out of the tree.
    void remove(std::uint64_t id);

    void setLength(StatusItemState& item, double length);
    void setImage(StatusItemState& item, std::optional<platform::Image> image);
    void setVisible(StatusItemState& item, bool visible);
    void setAutosaveName(StatusItemState& item, std::string name);
    void setPadding(StatusItemState& item, double padding);
    // The length the item's content takes, and the width of its window.
    double contentLength(const StatusItemState& item) const;
    double windowWidth(const StatusItemState& item) const;

    void setNeedsLayout();
    void layoutIfNeeded();
    // A system that stops reading the position table keeps the order it last read, as it does
    // for a damaged file; reading resumes when this is turned off again.
    void setIgnoresPositionTable(bool ignores) { ignoresTable_ = ignores; }
    // The frontmost application's menus on a display's menu bar.
    std::vector<MenuTitle> menuTitles(std::size_t screen) const;
    // Which of this application's menu titles has its menu open (none: no menu is).
    void setOpenOwnMenu(std::optional<int> menu) { openOwnMenu_ = menu; }
    const std::vector<std::string>& keptOrder() const { return keptOrder_.keys(); }
    // A command-drag let go at `x`.
    void drop(const StatusItemState& dragged, double x);

    PlacedItem placed(const StatusItemState& item) const;
    // The items that have a frame, left to right.
    std::vector<PlacedItem> placedItems() const;
    // The item with that Accessibility identifier, an extra with that title, or this
    // application's item with that autosave name.
    std::optional<PlacedItem> find(std::string_view name) const;
    // Every item find() could answer for that name.
    std::vector<PlacedItem> findAll(std::string_view name) const;
    std::vector<MenuBarView> views() const;

    // Runs the button's action on the main loop, with `event` as the current event.
    void sendAction(const StatusItemState& item, std::optional<platform::ApplicationEvent> event);
    // Runs it now: on the main loop, without the lock (it takes the lock itself, and the action
    // runs without it). Nothing for an item that is gone or has no action.
    void performAction(std::uint64_t id, std::optional<platform::ApplicationEvent> event);
    std::optional<platform::ApplicationEvent> currentEvent() const { return currentEvent_; }

  private:
    StatusItemState& addItem(std::int32_t pid, ProcessRole owner);
    void layout();
    std::vector<LayoutItem> shownItems() const;
    std::vector<LayoutItem> order(std::vector<LayoutItem> items);
    // The table's weights with the keys it lacks added, or the last ones while it is damaged.
    Weights currentWeights(const std::vector<LayoutItem>& items);
    // Writes the kept order to the home, after each change.
    void keepOrder();
    BarGeometry geometry() const;
    std::string label(const StatusItemState& item) const;
    // The padding a fresh window gets around content of that length.
    double fittedPadding(double contentLength) const;

    Config config_;
    Displays& displays_;
    Applications& applications_;
    ElementTree& elements_;
    Identifiers& identifiers_;
    Scheduler& scheduler_;
    PositionTableFile& table_;
    KeptOrderFile& keptOrderFile_;

    std::map<std::uint64_t, StatusItemState> items_;
    KeptOrder keptOrder_;
    Weights lastWeights_;
    bool ignoresTable_ = false;
    std::optional<int> openOwnMenu_;
    bool layoutPending_ = false;
    int ownItemCount_ = 0;
    std::optional<platform::ApplicationEvent> currentEvent_;
};

}  // namespace quorvane::sim
