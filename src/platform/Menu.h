#pragma once

// The platform's menus: the application's main menu, menus popped up at a point or under a
// status item button, and their items.
//
// An item's action is sent to its target as a named action (the way the platform names its
// selectors), so that one target can serve many items and tell them apart when it validates
// them. A menu that enables its items automatically (the default) asks each item's target
// before it shows: an item without an action, or whose target is gone, is disabled; one whose
// target answers validateMenuItem is enabled as it answers; items with a submenu are enabled.
//
// Popping a menu up is modal for the user, not for the program: the answer is awaited from a
// task while the run loop (and virtual time) goes on. The chosen item's action has run when it
// arrives. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/AsyncResult.h"
#include "base/Geometry.h"
#include "platform/Controls.h"
#include "platform/Image.h"
#include "platform/InputEvents.h"

namespace quorvane::platform {

class Menu;
class MenuItem;
class StatusBarButton;
class View;

class MenuTarget {
  public:
    virtual ~MenuTarget() = default;
    // Runs `action` for the chosen `sender`.
    virtual void performAction(std::string_view action, MenuItem& sender) = 0;
    // Whether `item` is enabled now; asked before the menu shows.
    virtual bool validateMenuItem(MenuItem& item) {
        (void)item;
        return true;
    }
};

class MenuItem {
  public:
    virtual ~MenuItem() = default;

    virtual bool isSeparatorItem() const = 0;
    virtual std::string title() const = 0;
    virtual void setTitle(std::string title) = 0;
    virtual std::optional<Image> image() const = 0;
    virtual void setImage(std::optional<Image> image) = 0;
    // The key typed with the modifiers of the mask (command by default) that chooses the item.
    virtual std::string keyEquivalent() const = 0;
    virtual void setKeyEquivalent(std::string key) = 0;
    virtual EventFlags keyEquivalentModifierMask() const = 0;
    virtual void setKeyEquivalentModifierMask(EventFlags mask) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual ControlState state() const = 0;
    virtual void setState(ControlState state) = 0;
    virtual bool isHidden() const = 0;
    virtual void setHidden(bool hidden) = 0;
    virtual std::int64_t tag() const = 0;
    virtual void setTag(std::int64_t tag) = 0;
    virtual std::string action() const = 0;
    virtual void setAction(std::string action) = 0;
    virtual std::shared_ptr<MenuTarget> target() const = 0;
    // The item holds its target weakly.
    virtual void setTarget(std::weak_ptr<MenuTarget> target) = 0;
    virtual std::shared_ptr<Menu> submenu() const = 0;
    virtual void setSubmenu(std::shared_ptr<Menu> submenu) = 0;
    // The menu the item is in, if any.
    virtual Menu* menu() const = 0;
};

class Menu {
  public:
    virtual ~Menu() = default;

    virtual std::string title() const = 0;
    virtual void setTitle(std::string title) = 0;
    virtual std::vector<std::shared_ptr<MenuItem>> items() const = 0;
    // An item belongs to one menu at a time.
    virtual void addItem(std::shared_ptr<MenuItem> item) = 0;
    virtual void insertItem(std::shared_ptr<MenuItem> item, std::size_t index) = 0;
    virtual void removeItem(const MenuItem& item) = 0;
    virtual void removeAllItems() = 0;
    virtual std::shared_ptr<MenuItem> itemWithTitle(std::string_view title) const = 0;
    virtual std::shared_ptr<MenuItem> itemWithTag(std::int64_t tag) const = 0;
    virtual bool autoenablesItems() const = 0;
    virtual void setAutoenablesItems(bool autoenables) = 0;
    // Validates the items now, as the platform does before showing the menu.
    virtual void update() = 0;

    // Pops the menu up with `positioningItem` (or, without one, the menu's top-left corner) at
    // `location`, and answers whether an item was chosen. The location is in screen coordinates,
    // or in the coordinates of the view or status bar button given.
    virtual AsyncResult<bool> popUp(const MenuItem* positioningItem, Point screenLocation) = 0;
    virtual AsyncResult<bool> popUp(const MenuItem* positioningItem, Point location,
                                    View& view) = 0;
    virtual AsyncResult<bool> popUp(const MenuItem* positioningItem, Point location,
                                    StatusBarButton& button) = 0;
    // Closes the menu if it is up, as if the user dismissed it.
    virtual void cancelTracking() = 0;
};

}  // namespace quorvane::platform
