/*
 * Keeps the open menus as a stack of levels, the popped-up menu at index 0 and each submenu one
 * deeper. Pointer moves set the highlight and start a timer that opens a submenu; clicks and
 * choices by title open submenus through the same routine or end in the same finishing step.
 * Closing goes through one function that cuts the stack from a level down, which keeps the timer
 * and the parent's open-submenu mark in step with it. The pending pop-up answer is taken out of
 * its field before it is given, so it is given once.
 */
#include "sim/windows/MenuTracker.h"

#include <algorithm>
#include <stdexcept>

#include "platform/Window.h"
#include "sim/windows/MenuContentView.h"
#include "sim/windows/SimMenu.h"
#include "sim/windows/SimWindow.h"
#include "sim/windows/WindowServer.h"

namespace quorvane::sim {
namespace {

// The screen holding `point`, else the primary one.
std::optional<platform::Screen> screenAt(const std::vector<platform::Screen>& screens,
                                         Point point) {
    for (const auto& screen : screens) {
        if (screen.frame.contains(point)) {
            return screen;
        }
    }
    if (screens.empty()) {
        return std::nullopt;
    }
    return screens.front();
}

// Keeps a menu's frame on the visible area: shifted left of the right edge, up from the bottom,
// never above the top.
Rect keptOnScreen(Rect frame, const std::optional<platform::Screen>& screen) {
    if (!screen) {
        return frame;
    }
    const Rect& area = screen->visibleFrame;
    // With the area from 0 to 1440, a menu 200 wide at x 1300 moves to 1240. The outer max lets
    // the left edge win when the menu is wider than the area.
    frame.x = std::max(area.minX(), std::min(frame.x, area.maxX() - frame.width));
    frame.y = std::max(frame.y, area.minY());
    // The top is clamped last, so a menu taller than the area keeps its top in view and runs off
    // the bottom.
    frame.y = std::min(frame.y, area.maxY() - frame.height);
    return frame;
}

}  // namespace

MenuTracker::~MenuTracker() {
    // The timer's callback captures this, so it must not fire after the tracker is gone.
    cancelRest();
}

AsyncResult<bool> MenuTracker::popUp(std::shared_ptr<SimMenu> menu,
                                     const platform::MenuItem* positioningItem,
                                     Point screenLocation) {
    // An earlier pop-up has to be answered with false before its completer is overwritten below.
    dismiss();
    auto [result, completer] = makeAsyncResult<bool>();
    completer_ = std::move(completer);
    // Updating comes before the visible items are read, so the offset and the window size describe
    // the same rows.
    menu->update();
    double offset = MenuContentView::verticalPadding;
    double rowsAbove = 0;
    for (const auto& item : menu->visibleItems()) {
        if (item.get() == positioningItem) {
            // Screen y grows upward, so the window's top is raised by what lies above the item.
            // With two ordinary rows before it the offset is 5 + 44 = 49, which puts the item's
            // own top edge at the requested point.
            offset += rowsAbove;
            break;
        }
        rowsAbove +=
            item->isSeparatorItem() ? MenuContentView::separatorHeight : MenuContentView::rowHeight;
    }
    open(std::move(menu), screenLocation, positioningItem ? offset : 0);
    return std::move(result);
}

void MenuTracker::open(std::shared_ptr<SimMenu> menu, Point anchor, double positioningOffset) {
    auto content = std::make_shared<MenuContentView>(menu, *this);
    // A window frame starts at its bottom edge, so the height must be known before placing it: an
    // anchor at y 800 with height 87 and no offset gives a bottom of 713.
    const Size size = content->menuSize();
    const Rect frame = keptOnScreen(
        Rect(anchor.x, anchor.y + positioningOffset - size.height, size.width, size.height),
        screenAt(server_.screens(), anchor));
    auto window =
        SimWindow::create(server_, {frame, platform::windowStyle::borderless,
                                    platform::BackingStore::buffered, WindowRole::menu, false});
    window->setLevel(platform::windowLevel::popUpMenu);
    window->setHasShadow(true);
    window->setReleasedWhenClosed(false);
    window->setContentView(content);
    window->orderFront();
    levels_.push_back({std::move(menu), std::move(window)});
}

std::shared_ptr<SimMenu> MenuTracker::rootMenu() const {
    return levels_.empty() ? nullptr : levels_.front().menu;
}

std::vector<std::shared_ptr<SimWindow>> MenuTracker::windows() const {
    std::vector<std::shared_ptr<SimWindow>> result;
    for (const Level& level : levels_) {
        result.push_back(level.window);
    }
    return result;
}

bool MenuTracker::isMenuWindow(std::uint32_t number) const {
    return std::any_of(levels_.begin(), levels_.end(),
                       [number](const Level& level) { return level.window->number() == number; });
}

const SimMenuItem* MenuTracker::highlightedItem(const SimMenu& menu) const {
    const auto level = levelOf(&menu);
    if (!level) {
        return nullptr;
    }
    const Level& found = levels_[*level];
    // The pointed item comes first, so only one row is lit even while another item's submenu is
    // still open.
    return found.pointed ? found.pointed : found.submenuItem;
}

std::optional<std::size_t> MenuTracker::levelOf(const SimMenu* menu) const {
    for (std::size_t level = 0; level < levels_.size(); ++level) {
        if (levels_[level].menu.get() == menu) {
            return level;
        }
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Following the pointer

void MenuTracker::pointerMoved(const SimMenu* menu, const std::shared_ptr<SimMenuItem>& item) {
    const std::optional<std::size_t> over = menu ? levelOf(menu) : std::nullopt;
    // No level's index when the pointer is over none of them.
    const std::size_t overLevel = over.value_or(levels_.size());
    // Clearing the other levels makes a parent menu fall back to highlighting its open submenu's
    // item once the pointer moves into that submenu.
    for (std::size_t level = 0; level < levels_.size(); ++level) {
        if (level != overLevel) {
            levels_[level].pointed = nullptr;
        }
    }
    const bool selectable = over && item && !item->isSeparatorItem() && item->isEnabled();
    const std::shared_ptr<SimMenuItem> pointed = selectable ? item : nullptr;
    // Moving within the item it rests on lets the rest go on.
    if (rest_ && rest_->item != pointed) {
        cancelRest();
    }
    if (over) {
        pointAt(*over, pointed);
    }
}

void MenuTracker::pointAt(std::size_t level, const std::shared_ptr<SimMenuItem>& item) {
    Level& at = levels_[level];
    // Repeated moves within one item stop here, so the delay runs from the first move onto it and
    // is not restarted.
    if (at.pointed == item.get()) {
        return;
    }
    at.pointed = item.get();
    // Over no selectable item an open submenu stays open; only pointing at a different enabled
    // item closes it.
    if (!item) {
        return;
    }
    if (at.submenuItem == item.get()) {
        return;  // back on the item whose submenu is open
    }
    // This drops the submenus below this level, together with any rest at a deeper level. A rest
    // at this level was already cancelled by the caller.
    closeFrom(level + 1);
    if (item->submenu()) {
        rest(level, item);
    }
}

void MenuTracker::rest(std::size_t level, std::shared_ptr<SimMenuItem> item) {
    const RunLoop::TimerId timer =
        server_.loop().postDelayed(submenuDelay, [this] { restEnded(); });
    rest_ = Rest{level, std::move(item), timer};
}

void MenuTracker::restEnded() {
    // Closing the menu at the rest's level or one above it cancels the rest.
    if (const auto ended = std::exchange(rest_, std::nullopt)) {
        openSubmenuOf(ended->level, *ended->item);
    }
}

void MenuTracker::cancelRest() {
    if (const auto cancelled = std::exchange(rest_, std::nullopt)) {
        server_.loop().cancelTimer(cancelled->timer);
    }
}

// ---------------------------------------------------------------------------------------------
// Submenus and choosing

void MenuTracker::openSubmenuOf(std::size_t level, SimMenuItem& item) {
    auto submenu = std::dynamic_pointer_cast<SimMenu>(item.submenu());
    if (!submenu) {
        return;
    }
    // A click or a choice by title can get here while the pointer still rests on an item; its
    // timer would otherwise fire later and replace this submenu.
    cancelRest();
    closeFrom(level + 1);
    // Must follow the closing above, which resets this field.
    levels_[level].submenuItem = &item;
    // One row lit: the pointer elsewhere in this menu no longer counts.
    if (levels_[level].pointed != &item) {
        levels_[level].pointed = nullptr;
    }
    submenu->update();
    // Beside the parent menu, its first row level with the item's row.
    const auto& parent = *levels_[level].window;
    double rowTop = MenuContentView::verticalPadding;
    for (const auto& row : dynamic_cast<MenuContentView&>(parent.root()).rows()) {
        if (row.item.get() == &item) {
            rowTop = row.frame.y;
            break;
        }
    }
    const Rect parentFrame = parent.frame();
    // The submenu overlaps its parent by 2 points. Its first row lies 5 points below its top, so
    // adding the padding brings that row level with the parent's: for a row at 27 the submenu's
    // top is 22 below the parent's.
    open(std::move(submenu),
         {parentFrame.maxX() - 2, parentFrame.maxY() - rowTop + MenuContentView::verticalPadding},
         0);
}

std::shared_ptr<SimMenuItem> MenuTracker::chosenItem(std::size_t level,
                                                     std::string_view title) const {
    if (level >= levels_.size()) {
        throw std::invalid_argument("no menu is open to choose \"" + std::string(title) + "\"");
    }
    // Titles are compared exactly and the first match decides: if it is disabled this throws, even
    // if a later item has the same title.
    for (const auto& item : levels_[level].menu->visibleItems()) {
        if (!item->isSeparatorItem() && item->title() == title) {
            if (!item->isEnabled()) {
                throw std::invalid_argument("the menu item \"" + std::string(title) +
                                            "\" is disabled");
            }
            return item;
        }
    }
    throw std::invalid_argument("the menu has no item \"" + std::string(title) + "\"");
}

void MenuTracker::choose(const std::vector<std::string>& path) {
    if (path.empty()) {
        throw std::invalid_argument("no menu item to choose");
    }
    // Handles all but the last title; a path of one skips the loop and chooses from the popped-up
    // menu. Submenus opened before a later title fails stay open.
    for (std::size_t level = 0; level + 1 < path.size(); ++level) {
        auto item = chosenItem(level, path[level]);
        if (!item->submenu()) {
            throw std::invalid_argument("the menu item \"" + path[level] + "\" has no submenu");
        }
        // A submenu already open from this very item is reused rather than closed and reopened.
        if (levels_.size() <= level + 1 || levels_[level].submenuItem != item.get()) {
            openSubmenuOf(level, *item);
        }
    }
    auto item = chosenItem(path.size() - 1, path.back());
    if (item->submenu()) {
        throw std::invalid_argument("the menu item \"" + path.back() + "\" opens a submenu");
    }
    finish(std::move(item));
}

void MenuTracker::openSubmenu(std::string_view title) {
    // Checked first because the size is unsigned and subtracting 1 from 0 would wrap.
    if (levels_.empty()) {
        throw std::invalid_argument("no menu is open");
    }
    const std::size_t level = levels_.size() - 1;
    auto item = chosenItem(level, title);
    if (!item->submenu()) {
        throw std::invalid_argument("the menu item \"" + std::string(title) + "\" has no submenu");
    }
    openSubmenuOf(level, *item);
}

void MenuTracker::itemClicked(SimMenu& menu, SimMenuItem& item) {
    for (std::size_t level = 0; level < levels_.size(); ++level) {
        if (levels_[level].menu.get() != &menu) {
            continue;
        }
        // A release on a disabled item or separator leaves the menus open.
        if (item.isSeparatorItem() || !item.isEnabled()) {
            return;
        }
        // A click opens the submenu at once, without the resting delay.
        if (item.submenu()) {
            openSubmenuOf(level, item);
            return;
        }
        // Finishing needs shared ownership of the item, so the owning pointer is looked up in the
        // menu.
        for (const auto& candidate : menu.simItems()) {
            if (candidate.get() == &item) {
                finish(candidate);
                return;
            }
        }
    }
}

void MenuTracker::closeFrom(std::size_t level) {
    if (rest_ && rest_->level >= level) {
        cancelRest();
    }
    // The deepest window goes first, and its level leaves the stack before the window is ordered
    // out, so lookups made meanwhile no longer find it.
    while (levels_.size() > level) {
        Level closing = std::move(levels_.back());
        levels_.pop_back();
        closing.window->orderOut();
    }
    // The level above has lost its submenu: closing from 1 clears the mark on level 0. Closing
    // from 0 leaves no parent to update.
    if (level > 0 && level <= levels_.size()) {
        levels_[level - 1].submenuItem = nullptr;
    }
}

void MenuTracker::finish(std::shared_ptr<SimMenuItem> chosen) {
    closeFrom(0);
    // Taken before the action runs: if the action pops up another menu, the dismissal there finds
    // no completer and cannot answer this pop-up with false.
    auto completer = std::exchange(completer_, std::nullopt);
    chosen->perform();
    if (completer) {
        completer->succeed(true);
    }
}

void MenuTracker::dismiss() {
    closeFrom(0);
    // With nothing pending this does nothing, so dismissing twice is harmless.
    if (auto completer = std::exchange(completer_, std::nullopt)) {
        completer->succeed(false);
    }
}

}  // namespace quorvane::sim
