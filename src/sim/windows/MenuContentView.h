#pragma once

// What a menu window shows: one row per visible item of its menu, the way the platform lays
// menus out (rows of 22 points, separators of 11, 5 points above and below). It tells the menu
// tracker the row under the pointer as the pointer moves or drags over it, and a release on a
// row.

#include <memory>
#include <optional>
#include <vector>

#include "sim/windows/SimMenu.h"
#include "sim/windows/SimView.h"

namespace quorvane::sim {

class MenuTracker;

class MenuContentView final : public SimView {
  public:
    static constexpr double rowHeight = 22;
    static constexpr double separatorHeight = 11;
    static constexpr double verticalPadding = 5;

    struct Row {
        std::shared_ptr<SimMenuItem> item;
        // In the view's (flipped) coordinates.
        Rect frame;
    };

    MenuContentView(std::shared_ptr<SimMenu> menu, MenuTracker& tracker);

    ViewKind kind() const override { return ViewKind::menuContent; }
    bool isFlipped() const override { return true; }

    SimMenu& menu() const { return *menu_; }
    // The item drawn highlighted: under the pointer, or with its submenu open.
    const SimMenuItem* highlightedItem() const;
    std::vector<Row> rows() const;
    // The room the menu needs.
    Size menuSize() const;
    // The text shown for an item's key equivalent ("⌘Q").
    static std::string keyEquivalentText(const SimMenuItem& item);

    bool handlesMouse() const override { return true; }
    void mouseMoved(const platform::ApplicationEvent& event) override;
    void mouseDragged(const platform::ApplicationEvent& event) override;
    void mouseUp(const platform::ApplicationEvent& event) override;

  protected:
    Size measureContent(double widthLimit) const override;
    // The menu's items change without asking for layout.
    bool keepsMeasuredSizes() const override { return false; }

  private:
    // The row under the event's location, if any.
    std::optional<Row> rowAt(const platform::ApplicationEvent& event) const;

    std::shared_ptr<SimMenu> menu_;
    MenuTracker& tracker_;
};

}  // namespace quorvane::sim
