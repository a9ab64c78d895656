/*
 * Copies another application's Accessibility menu into a native menu and waits for the user's
 * pick. choose() starts the walk, in which build() handles a level and buildItem() an entry, each
 * calling the other for submenus. They share one element budget, one deadline and commands_, which
 * links the address of a copied item to its source element. A null from either travels up to
 * choose(), which then shows nothing. Once the menu is up, performAction() turns the clicked item
 * into selection_, and choose() answers with it after popUp() ends.
 */
#include "shelf/ShelfActionMenu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/CheckCancellation.h"
#include "base/TaskContext.h"

namespace quorvane {
namespace {

using platform::AXElement;

// A failed read and a value of another type both come back as none, so callers can't tell them
// apart.
std::optional<std::string> readText(platform::Accessibility& ax, const AXElement& element,
                                    std::string_view attribute) {
    const auto value = ax.copyAttributeValue(element, attribute);
    const auto* text = value ? platform::valueAs<std::string>(*value) : nullptr;
    return text ? std::optional(*text) : std::nullopt;
}

// An unreadable flag counts as false, so an item whose enabled state can't be read is copied as
// disabled and can't be chosen.
bool readFlag(platform::Accessibility& ax, const AXElement& element, std::string_view attribute) {
    const auto value = ax.copyAttributeValue(element, attribute);
    const auto* flag = value ? platform::valueAs<bool>(*value) : nullptr;
    return flag && *flag;
}

std::optional<std::vector<AXElement>> readChildren(platform::Accessibility& ax,
                                                   const AXElement& element) {
    const auto value = ax.copyAttributeValue(element, platform::ax::children);
    const auto* children = value ? platform::valueAs<std::vector<AXElement>>(*value) : nullptr;
    return children ? std::optional(*children) : std::nullopt;
}

bool hasRole(platform::Accessibility& ax, const AXElement& element, std::string_view role) {
    const auto read = readText(ax, element, platform::ax::role);
    return read && *read == role;
}

bool canBePressed(platform::Accessibility& ax, const AXElement& element) {
    const auto actions = ax.copyActionNames(element);
    return actions && std::ranges::find(*actions, platform::ax::press) != actions->end();
}

}  // namespace

std::shared_ptr<ShelfActionMenu> ShelfActionMenu::create(Services services) {
    // The constructor is private, which rules out make_shared; shared ownership is needed because
    // choose() calls shared_from_this().
    return std::shared_ptr<ShelfActionMenu>(new ShelfActionMenu(services));
}

ShelfActionMenu::ShelfActionMenu(Services services)
    : services_(services), deadline_(services.clock.now() + walkLimit) {}

Task<ShelfActionMenu::Choice> ShelfActionMenu::choose(AXElement element, Point at) {
    // Menu items refer to this object only weakly, so the coroutine holds it while the menu is
    // open; otherwise a click could find no target.
    const auto keepAlive = shared_from_this();
    checkCancellation();
    auto menu = build(element, 0);
    // A failed walk may already have recorded commands whose items are gone, so the map is
    // emptied. A menu with nothing but disabled items and separators also ends here.
    if (!menu || commands_.empty()) {
        commands_.clear();
        co_return Choice{};
    }
    // The menu is modal for the user only; a cancelled pick must not leave it up.
    const auto registration =
        TaskContext::current()->cancellation()->onCancel([menu] { menu->cancelTracking(); });
    co_await menu->popUp(nullptr, at);
    // Cancelling closes the menu too, and this check keeps that from being answered as a dismissal
    // without a choice.
    checkCancellation();
    co_return Choice{true, selection_};
}

void ShelfActionMenu::performAction(std::string_view action, platform::MenuItem& sender) {
    if (action != chooseAction) {
        return;
    }
    // The keys are bare addresses, valid because choose() holds the menu until popUp() ends. An
    // unknown sender leaves selection_ as it was.
    if (auto found = commands_.find(&sender); found != commands_.end()) {
        selection_ = found->second;
    }
}

std::shared_ptr<platform::Menu> ShelfActionMenu::build(const AXElement& element, int depth) {
    platform::Accessibility& ax = services_.accessibility;
    if (depth > maxDepth || pastDeadline()) {
        return nullptr;
    }
    // Set before the first request to this element, so that the role read is bounded as well.
    ax.setMessagingTimeout(element, messagingTimeout);
    if (!hasRole(ax, element, platform::ax::menuRole)) {
        return nullptr;
    }
    const auto children = readChildren(ax, element);
    if (!children || children->empty()) {
        return nullptr;
    }
    // The budget is spent before any child is read, so a huge menu costs one request.
    const auto count = static_cast<int>(std::min<std::size_t>(children->size(), elementBudget + 1));
    if (remaining_ < count) {
        return nullptr;
    }
    // The whole level is charged before its submenus are entered: 170 entries at the top leave 10,
    // so a submenu of 10 still fits and one of 11 fails the walk.
    remaining_ -= count;
    auto menu = services_.ui.makeMenu("");
    // With automatic enabling on, the menu would work out the enabled states itself and override
    // those copied from the source.
    menu->setAutoenablesItems(false);
    for (const AXElement& child : *children) {
        if (pastDeadline()) {
            return nullptr;
        }
        auto item = buildItem(child, depth);
        if (!item) {
            return nullptr;
        }
        menu->addItem(std::move(item));
    }
    return menu;
}

std::shared_ptr<platform::MenuItem> ShelfActionMenu::buildItem(const AXElement& child, int depth) {
    platform::Accessibility& ax = services_.accessibility;
    ax.setMessagingTimeout(child, messagingTimeout);
    if (!hasRole(ax, child, platform::ax::menuItemRole)) {
        return nullptr;
    }
    const std::string title = readText(ax, child, platform::ax::title).value_or("");
    const bool enabled = readFlag(ax, child, platform::ax::enabled);
    if (title.empty()) {
        // Only a disabled untitled item is a separator; an enabled one would be a blank command.
        return enabled ? nullptr : services_.ui.makeSeparatorItem();
    }
    auto item = services_.ui.makeMenuItem(title, "", "");
    item->setEnabled(enabled);
    // Unlike in build(), an unreadable child list is no failure here: the item is treated as
    // having no submenu.
    const auto below = readChildren(ax, child).value_or(std::vector<AXElement>{});
    if (below.empty()) {
        if (enabled) {
            if (!canBePressed(ax, child)) {
                return nullptr;
            }
            item->setTarget(weak_from_this());
            item->setAction(std::string(chooseAction));
            // Recorded only for enabled items without a submenu that offer the press action, so a
            // selection is always one of these.
            commands_[item.get()] = child;
        }
    } else if (below.size() == 1) {
        // A submenu hangs below its item as a single child, whose menu role build() checks; two or
        // more children fail the walk.
        auto submenu = build(below.front(), depth + 1);
        if (!submenu) {
            return nullptr;
        }
        item->setSubmenu(std::move(submenu));
    } else {
        return nullptr;
    }
    // Any non-empty mark character becomes the plain on state; the character itself isn't carried
    // over.
    const auto mark = readText(ax, child, platform::ax::menuItemMarkChar);
    if (mark && !mark->empty()) {
        item->setState(platform::ControlState::on);
    }
    return item;
}

}  // namespace quorvane
