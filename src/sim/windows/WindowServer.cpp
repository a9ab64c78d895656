#include "sim/windows/WindowServer.h"

#include <algorithm>

#include "sim/apps/ProcessIdentifiers.h"

namespace quorvane::sim {
namespace {

// A popup without a size of its own is a menu: this wide, with rows of these heights.
constexpr double menuWidth = 220;
constexpr double menuPadding = 10;
constexpr double menuRowHeight = 22;
constexpr double menuSeparatorHeight = 11;
// The menu bars' window numbers start here, one per display.
constexpr std::uint32_t firstMenuBarWindow = 1'000'000;

}  // namespace

WindowServer::WindowServer(Displays& displays, Applications& applications, MenuBar& menuBar,
                           ElementTree& elements, Identifiers& identifiers, Scheduler& scheduler)
    : displays_(displays),
      applications_(applications),
      menuBar_(menuBar),
      elements_(elements),
      identifiers_(identifiers),
      scheduler_(scheduler) {}

std::uint32_t WindowServer::addWindow(std::int32_t pid, std::int32_t layer, Rect bounds,
                                      std::string title) {
    const ApplicationState* application = applications_.running(pid);
    if (!application) {
        return 0;
    }
    WindowState window;
    window.number = identifiers_.nextWindowNumber();
    window.pid = pid;
    window.layer = layer;
    window.bounds = bounds;
    window.title = title;
    window.sequence = identifiers_.nextSequence();
    Element& element = elements_.add(ElementKind::window, pid, application->element, "AXWindow");
    element.window = window.number;
    element.values["AXTitle"] = std::move(title);
    window.element = element.id;
    windows_.push_back(std::move(window));
    return windows_.back().number;
}

void WindowServer::close(std::uint32_t number) {
    const auto found = std::find_if(windows_.begin(), windows_.end(),
                                    [number](const WindowState& w) { return w.number == number; });
    if (found != windows_.end()) {
        elements_.remove(found->element);
        windows_.erase(found);
    }
}

void WindowServer::closeWindowsOf(std::int32_t pid) {
    std::vector<std::uint32_t> numbers;
    for (const WindowState& window : windows_) {
        if (window.pid == pid) {
            numbers.push_back(window.number);
        }
    }
    for (std::uint32_t number : numbers) {
        close(number);
    }
}

void WindowServer::closeAllPopups() {
    std::vector<std::uint32_t> numbers;
    for (const WindowState& window : windows_) {
        if (window.isPopup()) {
            numbers.push_back(window.number);
        }
    }
    for (std::uint32_t number : numbers) {
        close(number);
    }
}

void WindowServer::closePopupsOf(std::int32_t pid) {
    std::vector<std::uint32_t> numbers;
    for (const WindowState& window : windows_) {
        if (window.isPopup() && window.pid == pid) {
            numbers.push_back(window.number);
        }
    }
    for (std::uint32_t number : numbers) {
        close(number);
    }
}

const WindowState* WindowServer::window(std::uint32_t number) const {
    for (const WindowState& window : windows_) {
        if (window.number == number) {
            return &window;
        }
    }
    return nullptr;
}

std::vector<const WindowState*> WindowServer::frontToBack() const {
    std::vector<const WindowState*> result;
    for (const WindowState& window : windows_) {
        result.push_back(&window);
    }
    std::stable_sort(result.begin(), result.end(), [](const WindowState* a, const WindowState* b) {
        if (a->layer != b->layer) {
            return a->layer > b->layer;
        }
        return a->sequence > b->sequence;
    });
    return result;
}

std::uint64_t WindowServer::openPopupOwner() const {
    std::uint64_t owner = 0;
    for (const WindowState& window : windows_) {
        if (window.isPopup()) {
            owner = window.popupOf;
        }
    }
    return owner;
}

std::vector<platform::WindowInfo> WindowServer::popups() const {
    std::vector<platform::WindowInfo> result;
    for (const WindowState* window : frontToBack()) {
        if (window->isPopup()) {
            result.push_back(
                {window->number, window->pid, std::nullopt, window->layer, window->bounds, true});
        }
    }
    return result;
}

std::optional<std::string> WindowServer::ownerName(std::int32_t pid) const {
    const ApplicationState* application = applications_.running(pid);
    return application ? application->shownName() : std::nullopt;
}

std::vector<platform::WindowInfo> WindowServer::windowList(std::uint32_t options) const {
    const bool onScreenOnly = (options & platform::windowListOption::onScreenOnly) != 0;
    std::vector<platform::WindowInfo> result;
    for (const WindowState* window : frontToBack()) {
        result.push_back({window->number, window->pid, ownerName(window->pid), window->layer,
                          window->bounds, true});
    }
    // Status item windows, right to left as the server stacks them, then the menu bars.
    std::vector<const StatusItemState*> items;
    for (const auto& [id, item] : menuBar_.records()) {
        if (item.isShown() && item.frame && (item.onScreen || !onScreenOnly)) {
            items.push_back(&item);
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const auto* a, const auto* b) {
        return a->frame->minX() > b->frame->minX();
    });
    for (const StatusItemState* item : items) {
        result.push_back({item->windowNumber, item->pid, ownerName(item->pid), statusItemLayer,
                          *item->frame, item->onScreen});
    }
    for (std::size_t i = 0; i < displays_.screens().size(); ++i) {
        result.push_back({firstMenuBarWindow + static_cast<std::uint32_t>(i),
                          processIdentifiers::windowServer, std::string("Window Server"),
                          mainMenuLayer, displays_.strip(i), true});
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Hit testing: windows over the menu bar, the menu bar strip, then the other windows.

HitTarget WindowServer::hitTest(Point point) const {
    if (auto window = windowAt(point, Layers::aboveMenuBar)) {
        return *window;
    }
    if (auto bar = menuBarAt(point)) {
        return *bar;
    }
    return windowAt(point, Layers::belowMenuBar).value_or(HitTarget{});
}

std::optional<HitTarget> WindowServer::windowAt(Point point, Layers layers) const {
    for (const WindowState* window : frontToBack()) {
        const bool above = window->layer > mainMenuLayer;
        if (above == (layers == Layers::aboveMenuBar) && window->bounds.contains(point)) {
            return HitTarget{HitTarget::Kind::window, window->pid, window->element, 0,
                             window->number};
        }
    }
    return std::nullopt;
}

std::optional<HitTarget> WindowServer::menuBarAt(Point point) const {
    const auto screen = displays_.containing(point);
    if (!screen || !displays_.strip(*screen).contains(point)) {
        return std::nullopt;
    }
    if (*screen == displays_.menuBarScreen()) {
        if (auto item = statusItemAt(point)) {
            return item;
        }
    }
    const ApplicationState* front = applications_.frontmost();
    if (!front) {
        return HitTarget{};
    }
    const auto housing = displays_.cameraHousing(*screen);
    const Element* bar = elements_.find(front->mainMenuBar);
    if (bar && (!housing || !housing->contains(point))) {
        const auto titles = menuBar_.menuTitles(*screen);
        for (std::size_t i = 0; i < titles.size() && i < bar->children.size(); ++i) {
            if (titles[i].frame.contains(point)) {
                return HitTarget{HitTarget::Kind::applicationMenu, front->pid, bar->children[i], 0,
                                 0};
            }
        }
    }
    return HitTarget{HitTarget::Kind::menuBar, front->pid, front->mainMenuBar, 0, 0};
}

std::optional<HitTarget> WindowServer::statusItemAt(Point point) const {
    for (const auto& [id, item] : menuBar_.records()) {
        // The whole height of the strip belongs to the item.
        if (!item.isShown() || !item.onScreen || !item.frame || point.x < item.frame->minX() ||
            point.x >= item.frame->maxX()) {
            continue;
        }
        if (const Element* element = elements_.find(item.element)) {
            for (std::uint64_t child : element->children) {
                const Element* inner = elements_.find(child);
                if (inner && inner->kind == ElementKind::inner) {
                    return HitTarget{HitTarget::Kind::innerElement, item.pid, child, id, 0};
                }
            }
        }
        return HitTarget{HitTarget::Kind::statusItem, item.pid, item.element, id, 0};
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Presses, popups and menus

void WindowServer::press(StatusItemState& item, PressedBy pressedBy) {
    if (item.own) {
        if (pressedBy == PressedBy::accessibility) {
            menuBar_.sendAction(item, std::nullopt);
        }
        return;
    }
    for (const WindowState& window : windows_) {
        if (window.popupOf == item.id) {
            close(window.number);
            return;
        }
    }
    openPopup(item);
}

void WindowServer::openPopup(StatusItemState& item) {
    const Element* menu = elements_.find(item.menu);
    if (!item.popup && !menu) {
        return;  // Pressing it opens nothing.
    }
    closeAllPopups();
    double width = menuWidth;
    double height = menuPadding;
    if (item.popup) {
        width = item.popup->width;
        height = item.popup->height;
    } else {
        for (std::uint64_t child : menu->children) {
            const Element* row = elements_.find(child);
            height += row && row->separator ? menuSeparatorHeight : menuRowHeight;
        }
    }
    // Under the item, kept on its display, just below the menu bar.
    Rect bounds(item.frame ? item.frame->minX() : 0, 0, width, height);
    if (!displays_.empty()) {
        const std::size_t screen = displays_.menuBarScreen();
        const Rect& frame = displays_.screens()[screen].frame;
        bounds.x = std::clamp(bounds.x, frame.minX(), std::max(frame.minX(), frame.maxX() - width));
        bounds.y = frame.minY() + displays_.stripHeight(screen);
    }
    const ApplicationState* application = applications_.running(item.pid);
    if (!application) {
        return;
    }
    WindowState window;
    window.number = identifiers_.nextWindowNumber();
    window.pid = item.pid;
    window.layer = popupLayer;
    window.bounds = bounds;
    window.popupOf = item.id;
    window.sequence = identifiers_.nextSequence();
    Element& element =
        elements_.add(ElementKind::window, item.pid, application->element, "AXWindow");
    element.window = window.number;
    window.element = element.id;
    windows_.push_back(window);
    if (item.popup && item.popup->closeAfter) {
        scheduler_.postDelayedUnderLock(seconds(*item.popup->closeAfter),
                                        [this, number = window.number] { close(number); });
    }
}

void WindowServer::chooseMenuItem(const Element& menuItem) {
    std::string title;
    if (const auto found = menuItem.values.find("AXTitle"); found != menuItem.values.end()) {
        if (const auto* text = platform::valueAs<std::string>(found->second)) {
            title = *text;
        }
    }
    std::string owner = std::to_string(menuItem.pid);
    if (const ApplicationState* application = applications_.running(menuItem.pid)) {
        owner = application->name.value_or(application->bundleIdentifier.value_or(owner));
    }
    chosenMenuItems_.push_back(owner + ": " + title);
    closePopupsOf(menuItem.pid);
}

void WindowServer::removeStatusItem(std::uint64_t id) {
    const StatusItemState* item = menuBar_.item(id);
    if (!item) {
        return;
    }
    closePopupsOf(item->pid);
    menuBar_.remove(id);
}

}  // namespace quorvane::sim
