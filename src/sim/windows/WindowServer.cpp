/*
 * Keeps the desktop's shared window list in step with this application's window objects, and
 * answers lookups by going from list entries back to those objects. A change to a window reaches
 * the list as a newly built entry; a lookup takes the order from the list and resolves each number
 * through windows_. Strong references in shown_ keep windows alive between orderFront and
 * orderOut, while windows_ only observes them. Alerts and popovers are held as bare pointers, so
 * they must report their end before they are destroyed.
 */
#include "sim/windows/WindowServer.h"

#include <algorithm>

#include "sim/windows/SimAlert.h"
#include "sim/windows/SimMenu.h"
#include "sim/windows/SimPopover.h"
#include "sim/windows/SimView.h"
#include "sim/windows/SimWindow.h"
#include "sim/windows/WindowServerHost.h"

namespace quorvane::sim {

// focus_ and menus_ receive the server before windows_, shown_ and the other later members exist,
// so their constructors may keep the reference but not call back through it.
WindowServer::WindowServer(RunLoop& loop, WindowServerHost& host, WindowList& list)
    : loop_(loop), host_(host), list_(list), focus_(*this), menus_(*this) {}

// Members go in reverse order of declaration: shown_ drops its windows after alive_ has expired
// and while focus_ and menus_ still exist.
WindowServer::~WindowServer() = default;

// ---------------------------------------------------------------------------------------------
// This application's windows

std::vector<std::shared_ptr<SimWindow>> WindowServer::windows() const {
    std::vector<std::shared_ptr<SimWindow>> result;
    // The list supplies the order; entries of other applications drop out because window() finds
    // no object for their numbers.
    for (const WindowEntry& entry : list_.all()) {
        if (auto window = this->window({entry.number})) {
            result.push_back(std::move(window));
        }
    }
    return result;
}

std::shared_ptr<SimWindow> WindowServer::window(platform::WindowRef ref) const {
    for (const auto& weak : windows_) {
        auto window = weak.lock();
        // A released window counts as gone even while someone still holds a reference to it.
        if (window && window->number() == ref.id && !window->isReleased()) {
            return window;
        }
    }
    return nullptr;
}

WindowEntry WindowServer::entryFor(const SimWindow& window) const {
    WindowEntry entry;
    entry.number = window.number();
    entry.owner = host_.processIdentifier();
    entry.ownedByThisApplication = true;
    entry.role = window.role();
    entry.level = window.level();
    entry.frame = toGlobal(window.frame());
    entry.title = window.title();
    entry.ignoresMouseEvents = window.ignoresMouseEvents();
    entry.hasShadow = window.hasShadow();
    return entry;
}

void WindowServer::windowCreated(const std::shared_ptr<SimWindow>& window) {
    // Expired pointers are swept only here, which keeps windows_ from growing with each window
    // ever made.
    std::erase_if(windows_, [](const auto& weak) { return weak.expired(); });
    windows_.push_back(window);
    list_.add(entryFor(*window));
}

void WindowServer::windowDestroyed(std::uint32_t number) {
    list_.remove(number);
}

void WindowServer::windowReleased(SimWindow& window) {
    list_.remove(window.number());
}

void WindowServer::windowChanged(const SimWindow& window) {
    const WindowEntry updated = entryFor(window);
    list_.update(window.number(), [&updated](WindowEntry& entry) { entry = updated; });
}

void WindowServer::orderFront(SimWindow& window) {
    list_.orderFront(window.number());
    const auto shared = window.shared_from_this();
    // A window that is already shown is raised again but keeps a single strong reference.
    if (std::find(shown_.begin(), shown_.end(), shared) == shown_.end()) {
        shown_.push_back(shared);
    }
    window.setNeedsLayout();
}

void WindowServer::orderOut(SimWindow& window) {
    if (!isOnScreen(window)) {
        return;
    }
    // Keeps the window alive through the delegate calls below.
    const auto keep = window.shared_from_this();
    list_.orderOut(window.number());
    std::erase(shown_, keep);
    // A copy, because close() can lead to popoverClosed, which erases from popovers_ and would
    // invalidate the loop.
    const auto anchored = popovers_;
    for (SimPopover* popover : anchored) {
        if (popover->anchorWindow() == &window) {
            popover->close();
        }
    }
    focus_.windowLeftScreen(window);
}

bool WindowServer::isOnScreen(const SimWindow& window) const {
    const auto entry = list_.find(window.number());
    return entry && entry->onScreen;
}

// ---------------------------------------------------------------------------------------------
// The main menu

void WindowServer::setMainMenu(std::shared_ptr<SimMenu> menu) {
    // Held weakly, so the caller must keep the menu alive; once it is gone, or when null is
    // passed, the titles are empty.
    mainMenu_ = menu;
    host_.mainMenuTitlesChanged(mainMenuTitles());
}

std::vector<std::string> WindowServer::mainMenuTitles() const {
    std::vector<std::string> titles;
    if (const auto menu = mainMenu()) {
        for (const auto& item : menu->visibleItems()) {
            const auto submenu = item->submenu();
            titles.push_back(item->title().empty() && submenu ? submenu->title() : item->title());
        }
    }
    return titles;
}

void WindowServer::menuChanged(const SimMenu& menu) {
    // Compared by identity: a change reported for a submenu is a different object and sends
    // nothing to the menu bar.
    if (mainMenu().get() == &menu) {
        host_.mainMenuTitlesChanged(mainMenuTitles());
    }
}

// ---------------------------------------------------------------------------------------------
// Displays and coordinates

std::vector<platform::Screen> WindowServer::screens() const {
    return host_.screens();
}

double WindowServer::primaryHeight() const {
    const auto all = host_.screens();
    // In screen coordinates the primary display's maxY is its top edge, which is y 0 in global
    // ones. Without displays the conversions just negate y.
    return all.empty() ? 0 : all.front().frame.maxY();
}

Rect WindowServer::toGlobal(const Rect& screenRect) const {
    // The top edge becomes the origin: with a primary height of 900, a rectangle at y 100 and 200
    // high has maxY 300 and lands at global y 600.
    return {screenRect.minX(), primaryHeight() - screenRect.maxY(), std::abs(screenRect.width),
            std::abs(screenRect.height)};
}

Point WindowServer::toGlobal(Point screenPoint) const {
    return {screenPoint.x, primaryHeight() - screenPoint.y};
}

Point WindowServer::toScreen(Point globalPoint) const {
    // The flip is its own inverse: at height 900, y 250 becomes 650, and 650 becomes 250 again.
    return {globalPoint.x, primaryHeight() - globalPoint.y};
}

void WindowServer::screensChanged() {
    // The entries hold flipped frames, so they go stale when the primary height changes even if no
    // window moved: from 900 to 1080, each y shifts by 180.
    for (const auto& weak : windows_) {
        if (auto window = weak.lock(); window && !window->isReleased()) {
            windowChanged(*window);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Modal alerts and popovers

void WindowServer::beginModal(SimAlert& alert, SimWindow& window) {
    modal_.emplace_back(&alert, window.weak_from_this());
}

void WindowServer::endModal(SimAlert& alert) {
    // Removes the alert wherever it stands, so ending an outer alert first leaves the inner one on
    // top.
    std::erase_if(modal_, [&alert](const auto& session) { return session.first == &alert; });
}

SimAlert* WindowServer::modalAlert() const {
    return modal_.empty() ? nullptr : modal_.back().first;
}

SimWindow* WindowServer::modalWindow() const {
    // Null also when the alert's window has died before endModal. The pointer carries no
    // ownership, so it is good only while something else holds the window.
    return modal_.empty() ? nullptr : modal_.back().second.lock().get();
}

void WindowServer::popoverShown(SimPopover& popover) {
    if (std::find(popovers_.begin(), popovers_.end(), &popover) == popovers_.end()) {
        popovers_.push_back(&popover);
    }
}

void WindowServer::popoverClosed(SimPopover& popover) {
    std::erase(popovers_, &popover);
}

void WindowServer::dismissTransientPopovers(std::optional<platform::WindowRef> clicked) {
    const auto shown = popovers_;
    for (SimPopover* popover : shown) {
        const bool inside = clicked && popover->window() && popover->window()->ref() == *clicked;
        // Without a clicked window only transient popovers close; with one, semitransient ones
        // close too. Any other behavior stays open.
        const bool dismissible =
            popover->behavior() == platform::Popover::Behavior::transient ||
            (popover->behavior() == platform::Popover::Behavior::semitransient && clicked);
        if (!inside && dismissible) {
            popover->close();
        }
    }
}

SimPopover* WindowServer::popoverFor(const SimWindow& window) const {
    for (SimPopover* popover : popovers_) {
        if (popover->window() == &window) {
            return popover;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Inspection

namespace {

// Depth first, a view before its children. A hidden view ends the search of its whole subtree,
// even if a child is not hidden itself.
template <class Test>
SimView* findIn(SimView& view, const Test& test) {
    if (view.isHidden()) {
        return nullptr;
    }
    if (test(view)) {
        return &view;
    }
    for (const auto& child : view.children()) {
        if (SimView* found = findIn(*child, test)) {
            return found;
        }
    }
    return nullptr;
}

template <class Test>
void collectIn(SimView& view, const Test& test, std::vector<SimView*>& found) {
    if (view.isHidden()) {
        return;
    }
    if (test(view)) {
        found.push_back(&view);
    }
    // Goes on below a match, so a matching view and its matching descendants are both collected,
    // the outer one first.
    for (const auto& child : view.children()) {
        collectIn(*child, test, found);
    }
}

}  // namespace

std::vector<SimView*> WindowServer::findViews(const std::function<bool(const SimView&)>& test) {
    std::vector<SimView*> found;
    for (const WindowEntry& entry : list_.onScreen()) {
        if (auto shownWindow = window({entry.number})) {
            // Pending layout runs first, so that the test sees current frames and children.
            shownWindow->layoutIfNeeded();
            collectIn(shownWindow->root(), test, found);
        }
    }
    return found;
}

SimView* WindowServer::findView(std::string_view identifier) {
    return findShown(
        [identifier](const SimView& view) { return view.accessibilityIdentifier() == identifier; });
}

std::vector<WindowEntry> WindowServer::findWindows(std::string_view identifier) const {
    std::vector<WindowEntry> found;
    for (const WindowEntry& entry : list_.onScreen()) {
        const auto shownWindow = window({entry.number});
        if (shownWindow && shownWindow->accessibilityIdentifier() == identifier) {
            found.push_back(entry);
        }
    }
    return found;
}

SimView* WindowServer::findShown(const std::function<bool(const SimView&)>& test) {
    for (const WindowEntry& entry : list_.onScreen()) {
        if (auto shownWindow = window({entry.number})) {
            shownWindow->layoutIfNeeded();
            if (SimView* found = findIn(shownWindow->root(), test)) {
                return found;
            }
        }
    }
    return nullptr;
}

Rect WindowServer::globalFrame(const SimView& view) const {
    const SimWindow* owner = view.simWindow();
    if (!owner) {
        return {};
    }
    // Goes from the view to its window (the null target), then to the screen, then to global
    // coordinates.
    return toGlobal(owner->convertRectToScreen(view.convertRectTo(view.bounds(), nullptr)));
}

Rect WindowServer::globalVisibleFrame(const SimView& view) const {
    const SimWindow* owner = view.simWindow();
    const Rect visible = view.visibleRect();
    // Tested before converting, so a view that is clipped away gives a plain empty rectangle and
    // not a zero-sized one at some position.
    if (!owner || visible.width <= 0 || visible.height <= 0) {
        return {};
    }
    return toGlobal(owner->convertRectToScreen(view.convertRectTo(visible, nullptr)));
}

}  // namespace quorvane::sim
