/*
 * Translates the desktop's events into application events and chooses who sees them: the
 * application object or the global monitors. The handlers start from convert, which leaves the
 * location in screen coordinates, and sendToWindow is the one place that changes it to a window's
 * own. Clicks on status items and menu titles hand sendEvent a callback that does the actual work,
 * so the event goes through the application first.
 */
#include "sim/WindowSystemPort.h"

#include "sim/windows/SimMenu.h"
#include "sim/windows/SimWindow.h"

namespace quorvane::sim {

platform::ApplicationEvent WindowSystemPort::convert(const platform::Event& event) const {
    platform::ApplicationEvent converted;
    converted.type = event.type;
    converted.modifierFlags = event.flags;
    converted.locationInWindow = system_.server().toScreen(event.location);
    converted.clickCount = event.clickState;
    // The raw timestamp is read as a count of Duration's own ticks, and toSeconds does the
    // scaling.
    converted.timestamp = toSeconds(Duration(static_cast<Duration::rep>(event.timestamp)));
    return converted;
}

void WindowSystemPort::sendToWindow(platform::ApplicationEvent event, std::uint32_t window) {
    // A window closed since the click was routed gets nothing of it.
    if (const auto target = window ? system_.server().window({window}) : nullptr) {
        // convertPointFromScreen expects the screen point that convert produced, so this must be
        // applied exactly once.
        event.window = target->ref();
        event.locationInWindow = target->convertPointFromScreen(event.locationInWindow);
    }
    // Also reached for window 0 or a closed window: the application still gets the event, with no
    // window set and the location in screen coordinates.
    system_.application().sendEvent(std::move(event));
}

void WindowSystemPort::windowEvent(const platform::Event& event, std::uint32_t window) {
    sendToWindow(convert(event), window);
}

void WindowSystemPort::scrollEvent(const platform::Event& event, ScrollDelta delta,
                                   std::uint32_t window) {
    platform::ApplicationEvent converted = convert(event);
    converted.scrollingDeltaX = delta.x;
    converted.scrollingDeltaY = delta.y;
    // Must return here, since sendToWindow would give an event without a window to the application
    // instead of the monitors.
    if (window == 0) {
        system_.eventMonitors().runGlobalMonitors(converted);
        return;
    }
    sendToWindow(std::move(converted), window);
}

void WindowSystemPort::statusItemEvent(const platform::Event& event, std::uint64_t statusItem,
                                       ButtonAction action) {
    SimApplication& application = system_.application();
    // currentEvent is read inside the callback, while this event is being handled, not when the
    // callback is made. For a ButtonAction other than send, the event is still sent but no action
    // runs.
    application.sendEvent(convert(event), [this, &application, statusItem, action] {
        if (action == ButtonAction::send) {
            world_.performStatusItemAction(statusItem, application.currentEvent());
        }
    });
}

void WindowSystemPort::menuTitleEvent(const platform::Event& event, int menu) {
    system_.application().sendEvent(convert(event), [this, menu] { openMainMenu(menu); });
}

void WindowSystemPort::openMainMenu(int menu) {
    const auto mainMenu = system_.server().mainMenu();
    if (!mainMenu || menu < 1) {
        return;
    }
    const auto items = mainMenu->visibleItems();
    // Title 0 is the Apple menu, which the main menu's items do not include. Menu 2 is therefore
    // items[1] here but titles[2] below.
    const auto index = static_cast<std::size_t>(menu - 1);
    auto submenu = index < items.size()
                       ? std::dynamic_pointer_cast<SimMenu>(items[index]->submenu())
                       : nullptr;
    if (!submenu) {
        return;
    }
    // The frame is copied out in a block of its own so that the world's lock is released before
    // the menu is popped up.
    std::optional<Rect> title;
    {
        auto world = world_.lock();
        const auto titles = world.menuBar().menuTitles(world.displays().menuBarScreen());
        if (static_cast<std::size_t>(menu) < titles.size()) {
            title = titles[static_cast<std::size_t>(menu)].frame;
        }
    }
    if (!title) {
        return;
    }
    // Its top-left corner under the title's left edge, at the bar's bottom.
    auto shown = system_.server().menus().popUp(
        submenu, nullptr, system_.server().toScreen({title->minX(), title->maxY()}));
    // Takes the title's number, counted with the Apple menu, not the index into items. The
    // callback below clears it however the menu ended, as it ignores its bool.
    world_.setOpenOwnMenu(menu);
    // Nobody awaits the menu: its end only takes the title's highlight away.
    shown.whenUnclaimed([&world = world_](bool) { world.setOpenOwnMenu(std::nullopt); });
}

// Any one condition is enough, so this can be true with no key window, for instance while a menu
// is tracking. keyEvent then sends the key with its window unset.
bool WindowSystemPort::hasKeyboard() {
    WindowServer& server = system_.server();
    return server.menus().isTracking() || server.modalWindow() || server.focus().keyWindow() ||
           system_.application().isActive();
}

void WindowSystemPort::keyEvent(const platform::Event& event, const KeyStroke& key) {
    platform::ApplicationEvent converted = convert(event);
    converted.keyCode = key.keyCode;
    converted.characters = key.characters;
    if (hasKeyboard()) {
        if (SimWindow* window = system_.server().focus().keyWindow()) {
            converted.window = window->ref();
        }
        system_.application().sendEvent(std::move(converted));
    } else {
        system_.eventMonitors().runGlobalMonitors(converted);
    }
}

void WindowSystemPort::otherApplicationEvent(const platform::Event& event, Focus focus) {
    const platform::ApplicationEvent converted = convert(event);
    system_.eventMonitors().runGlobalMonitors(converted);
    // Moves, releases and other events stop at the monitors. A press closes transient popovers in
    // either case, but the key window gives up the keyboard only when focus is taken.
    if (converted.isMouseDown()) {
        system_.server().dismissTransientPopovers(std::nullopt);
        if (focus == Focus::taken) {
            system_.server().focus().keyTakenByOtherApplication();
        }
    }
}

}  // namespace quorvane::sim
