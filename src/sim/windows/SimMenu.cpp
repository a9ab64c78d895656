/*
 * Keeps an ordered list of items and turns the ways of popping up into one request to the server's
 * menu tracker. Each item holds a plain pointer back to its menu, which is set on insertion and
 * cleared on removal and destruction; it also marks the item as taken, so an item is in one menu
 * at a time. Changes to the list are reported to the server through menuChanged. Key equivalents
 * are searched depth first through the submenus, after update() has refreshed the enabled states.
 */
#include "sim/windows/SimMenu.h"

#include <algorithm>
#include <stdexcept>

#include "platform/StatusBar.h"
#include "sim/windows/SimView.h"
#include "sim/windows/SimWindow.h"
#include "sim/windows/WindowServer.h"

namespace quorvane::sim {

SimMenu::SimMenu(WindowServer& server, std::string title)
    : server_(server), title_(std::move(title)) {}

SimMenu::~SimMenu() {
    // Items are shared and may outlive the menu, so their pointers back to it are cleared.
    for (const auto& item : items_) {
        item->setMenu(nullptr);
    }
}

// Checks an item before the menu changes, so a throw leaves the list as it was. A null item fails
// the cast and throws as well, and so does adding an item twice to the same menu.
std::shared_ptr<SimMenuItem> SimMenu::simItem(const std::shared_ptr<platform::MenuItem>& item) {
    auto simulated = std::dynamic_pointer_cast<SimMenuItem>(item);
    if (!simulated) {
        throw std::invalid_argument("the menu item was not made by the simulated platform");
    }
    if (simulated->menu()) {
        throw std::invalid_argument("the menu item \"" + simulated->title() +
                                    "\" is already in a menu");
    }
    return simulated;
}

std::vector<std::shared_ptr<platform::MenuItem>> SimMenu::items() const {
    return {items_.begin(), items_.end()};
}

void SimMenu::addItem(std::shared_ptr<platform::MenuItem> item) {
    insertItem(std::move(item), items_.size());
}

void SimMenu::insertItem(std::shared_ptr<platform::MenuItem> item, std::size_t index) {
    auto simulated = simItem(item);
    simulated->setMenu(this);
    // An index past the end appends: with three items, index 9 inserts at 3.
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())),
                  std::move(simulated));
    server_.menuChanged(*this);
}

void SimMenu::removeItem(const platform::MenuItem& item) {
    // Items are matched by identity, not by title or tag. An item that is not in this menu changes
    // nothing and the server is not told.
    auto found = std::find_if(items_.begin(), items_.end(),
                              [&item](const auto& candidate) { return candidate.get() == &item; });
    if (found != items_.end()) {
        (*found)->setMenu(nullptr);
        // This may release the last reference to `item`, which is therefore not used afterwards.
        items_.erase(found);
        server_.menuChanged(*this);
    }
}

void SimMenu::removeAllItems() {
    for (const auto& item : items_) {
        item->setMenu(nullptr);
    }
    items_.clear();
    server_.menuChanged(*this);
}

// The first match in menu order wins. Hidden items count, and submenus are not searched.
std::shared_ptr<platform::MenuItem> SimMenu::itemWithTitle(std::string_view title) const {
    auto found = std::find_if(items_.begin(), items_.end(),
                              [title](const auto& item) { return item->title() == title; });
    return found == items_.end() ? nullptr : *found;
}

std::shared_ptr<platform::MenuItem> SimMenu::itemWithTag(std::int64_t tag) const {
    auto found = std::find_if(items_.begin(), items_.end(),
                              [tag](const auto& item) { return item->tag() == tag; });
    return found == items_.end() ? nullptr : *found;
}

std::vector<std::shared_ptr<SimMenuItem>> SimMenu::visibleItems() const {
    std::vector<std::shared_ptr<SimMenuItem>> shown;
    std::copy_if(items_.begin(), items_.end(), std::back_inserter(shown),
                 [](const auto& item) { return !item->isHidden(); });
    return shown;
}

void SimMenu::update() {
    // With autoenabling off, the enabled states set by hand are kept.
    if (!autoenables_) {
        return;
    }
    for (const auto& item : items_) {
        item->setEnabled(item->validate());
    }
}

AsyncResult<bool> SimMenu::popUp(const platform::MenuItem* positioningItem, Point screenLocation) {
    return server_.menus().popUp(shared_from_this(), positioningItem, screenLocation);
}

AsyncResult<bool> SimMenu::popUp(const platform::MenuItem* positioningItem, Point location,
                                 platform::View& view) {
    const SimView& simulated = SimView::of(view);
    SimWindow* window = simulated.simWindow();
    if (!window) {
        throw std::invalid_argument("a menu pops up in a view that is in a window");
    }
    // The point goes from the view to its window and from there to the screen, where the tracker
    // expects it.
    const Point screen = window->convertPointToScreen(simulated.convertPointTo(location, nullptr));
    return popUp(positioningItem, screen);
}

AsyncResult<bool> SimMenu::popUp(const platform::MenuItem* positioningItem, Point location,
                                 platform::StatusBarButton& button) {
    auto buttonWindow = button.window();
    if (!buttonWindow) {
        // A button off the menu bar has nowhere to show a menu.
        auto [result, completer] = makeAsyncResult<bool>();
        completer.succeed(false);
        return std::move(result);
    }
    return popUp(positioningItem,
                 buttonWindow->convertPointToScreen(button.convertPointToWindow(location)));
}

void SimMenu::cancelTracking() {
    // Only the menu that was popped up can cancel; the call on one of its open submenus, or on a
    // menu that is not showing, does nothing.
    if (server_.menus().rootMenu().get() == this) {
        server_.menus().dismiss();
    }
}

std::shared_ptr<SimMenuItem> SimMenu::itemForKeyEquivalent(std::string_view characters,
                                                           platform::EventFlags modifiers) {
    update();
    // Flags outside the modifier mask are dropped, because the comparison below is for equality:
    // an item for command and "s" does not answer when shift is held too.
    const platform::EventFlags pressed = modifiers & platform::eventFlags::modifiers;
    for (const auto& item : items_) {
        if (item->isHidden()) {
            continue;
        }
        // An item with a submenu only leads to the items below it; its own key equivalent is not
        // tried. Hiding it takes the whole submenu out of the search.
        if (auto submenu = std::dynamic_pointer_cast<SimMenu>(item->submenu())) {
            if (auto found = submenu->itemForKeyEquivalent(characters, modifiers)) {
                return found;
            }
            continue;
        }
        if (item->isEnabled() && !item->keyEquivalent().empty() &&
            item->keyEquivalent() == characters && item->keyEquivalentModifierMask() == pressed) {
            return item;
        }
    }
    return nullptr;
}

}  // namespace quorvane::sim
