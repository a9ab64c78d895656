/*
 * Answers two questions from state owned elsewhere: what lies under a point, and which windows
 * exist. A hit test asks in order of stacking, and the first part that claims the point ends the
 * search. The menu bar part narrows further, from status items to application titles to the blank
 * bar. The window list joins ordinary windows, status items and menu bars into one sequence.
 */
#include "sim/windows/ScreenMap.h"

#include <algorithm>

#include "sim/apps/ProcessIdentifiers.h"

namespace quorvane::sim {

// An owner that is no longer running has no name, and its windows are still listed.
std::optional<std::string> ScreenMap::ownerName(std::int32_t pid) const {
    const ApplicationState* application = applications_.running(pid);
    return application ? application->shownName() : std::nullopt;
}

std::vector<platform::WindowInfo> ScreenMap::windowList(std::uint32_t options) const {
    const bool onScreenOnly = (options & platform::windowListOption::onScreenOnly) != 0;
    std::vector<platform::WindowInfo> result;
    for (const WindowEntry& window : onScreenOnly ? list_.onScreen() : list_.all()) {
        result.push_back({window.number, window.owner, ownerName(window.owner), window.level,
                          window.frame, window.onScreen});
    }
    // Status item windows, right to left as the server stacks them, then the menu bars.
    std::vector<const StatusItemState*> items;
    for (const auto& [id, item] : menuBar_.records()) {
        // Items without a frame are dropped even when off-screen ones are wanted, because the sort
        // and the entries below read the frame.
        if (item.isShown() && item.frame && (item.onScreen || !onScreenOnly)) {
            items.push_back(&item);
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const auto* a, const auto* b) {
        return a->frame->minX() > b->frame->minX();
    });
    for (const StatusItemState* item : items) {
        result.push_back({item->windowNumber, item->pid, ownerName(item->pid),
                          platform::windowLevel::status, *item->frame, item->onScreen});
    }
    for (std::size_t i = 0; i < displays_.screens().size(); ++i) {
        // Numbers follow the display index: the second display's bar is 1,000,001. The bars count
        // as on screen whatever the options say.
        result.push_back({firstMenuBarWindow + static_cast<std::uint32_t>(i),
                          processIdentifiers::windowServer, std::string("Window Server"),
                          platform::windowLevel::mainMenu, displays_.strip(i), true});
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Hit testing: windows over the menu bar, the menu bar strip, then the other windows.

HitTarget ScreenMap::hitTest(Point point) const {
    if (auto window = windowAt(point, Levels::aboveMenuBar)) {
        return *window;
    }
    if (auto bar = menuBarAt(point)) {
        return *bar;
    }
    // A point that nothing claims yields a default target rather than an error.
    return windowAt(point, Levels::belowMenuBar).value_or(HitTarget{});
}

std::optional<HitTarget> ScreenMap::windowAt(Point point, Levels levels) const {
    const auto window = list_.at(point, [levels](const WindowEntry& entry) {
        // A window exactly at the main menu level counts as below, so the bar wins over it.
        // Filtering inside the search lets a window of the wanted group be found beneath one of
        // the other group.
        const bool above = entry.level > platform::windowLevel::mainMenu;
        return above == (levels == Levels::aboveMenuBar);
    });
    if (!window) {
        return std::nullopt;
    }
    return HitTarget{
        HitTarget::Kind::window, window->owner, window->element, 0, window->number, {}};
}

std::optional<HitTarget> ScreenMap::menuBarAt(Point point) const {
    const auto screen = displays_.containing(point);
    if (!screen || !displays_.strip(*screen).contains(point)) {
        return std::nullopt;
    }
    // Status items are looked up on one display only, and before the titles, so an item wins where
    // the two overlap.
    if (*screen == displays_.menuBarScreen()) {
        if (auto item = statusItemAt(point)) {
            return item;
        }
    }
    const ApplicationState* front = applications_.frontmost();
    // The strip still claims the point when no application is in front, so windows beneath the bar
    // are not hit.
    if (!front) {
        return HitTarget{};
    }
    const auto housing = displays_.cameraHousing(*screen);
    const Element* bar = elements_.find(front->mainMenuBar);
    // Points inside the camera housing match no title and fall through to the blank bar.
    if (bar && (!housing || !housing->contains(point))) {
        const auto titles = menuBar_.menuTitles(*screen);
        // Titles and menu elements are paired by index, and the loop stops at the shorter list, so
        // neither is read past its end.
        for (std::size_t i = 0; i < titles.size() && i < bar->children.size(); ++i) {
            if (titles[i].frame.contains(point)) {
                HitTarget hit{
                    HitTarget::Kind::applicationMenu, front->pid, bar->children[i], 0, 0, {}};
                // The index is filled in only when the front application is this one; a hit on its
                // third title gives 2.
                if (front->isThis()) {
                    hit.ownMenu = static_cast<int>(i);
                }
                return hit;
            }
        }
    }
    return HitTarget{HitTarget::Kind::menuBar, front->pid, front->mainMenuBar, 0, 0, {}};
}

std::optional<HitTarget> ScreenMap::statusItemAt(Point point) const {
    for (const auto& [id, item] : menuBar_.records()) {
        // The whole height of the strip belongs to the item.
        if (!item.isShown() || !item.onScreen || !item.frame || point.x < item.frame->minX() ||
            point.x >= item.frame->maxX()) {
            continue;
        }
        if (const Element* element = elements_.find(item.element)) {
            for (std::uint64_t child : element->children) {
                const Element* inner = elements_.find(child);
                // The first inner child stands for the whole item but keeps the item's id; without
                // one the item itself is the target.
                if (inner && inner->kind == ElementKind::inner) {
                    return HitTarget{HitTarget::Kind::innerElement, item.pid, child, id, 0, {}};
                }
            }
        }
        return HitTarget{HitTarget::Kind::statusItem, item.pid, item.element, id, 0, {}};
    }
    return std::nullopt;
}

}  // namespace quorvane::sim
