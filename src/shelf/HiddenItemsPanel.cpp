/*
 * Shows a set of menu items in a floating panel under a status bar button and reports how the
 * panel ends. present() fits the panel to the screen and starts two event monitors when it goes
 * from hidden to shown. Picks, Escape, clicks elsewhere and loss of key status lead to close(),
 * which stops the monitors, orders the window out and runs the dismiss callback last. The
 * callbacks are held only until the next present() or close(), so selectItem() copies what it
 * needs before closing.
 */
#include "shelf/HiddenItemsPanel.h"

#include <algorithm>
#include <utility>

namespace quorvane {

using platform::ApplicationEvent;
using platform::EventType;

std::shared_ptr<HiddenItemsPanel> HiddenItemsPanel::create(Services services) {
    std::shared_ptr<HiddenItemsPanel> panel(new HiddenItemsPanel(services));
    // weak_from_this() is empty until a shared pointer owns the object, so the constructor could
    // not set the delegate or the dismiss action.
    panel->setUp();
    return panel;
}

HiddenItemsPanel::HiddenItemsPanel(Services services)
    : services_(services),
      panel_(services.platform.userInterface),
      content_({services.platform.userInterface, services.platform.graphics,
                services.platform.workspace, services.strings}) {}

HiddenItemsPanel::~HiddenItemsPanel() {
    // The dismiss callback is not run here, and weak pointers to this object have already expired,
    // so the monitors and the delegate no longer reach it.
    removeMonitors();
    panel_.window().orderOut();
}

void HiddenItemsPanel::setUp() {
    platform::Panel& window = panel_.window();
    window.setDelegate(weak_from_this());
    window.setLevel(platform::windowLevel::popUpMenu);
    window.setFloatingPanel(true);
    window.setHidesOnDeactivate(false);
    // The same window serves every opening, and a released one could not be shown again.
    window.setReleasedWhenClosed(false);
    window.setHasShadow(true);
    window.setBackgroundColor(platform::Color::clear());
    window.setOpaque(false);
    window.setCollectionBehavior(platform::windowCollection::canJoinAllSpaces |
                                 platform::windowCollection::transient |
                                 platform::windowCollection::fullScreenAuxiliary);
    window.setContentView(content_.view());
    window.setAccessibilityIdentifier(std::string(panelIdentifier));
    window.setAccessibilityLabel(services_.strings.text("shelf.title"));
    // panel_ is a member, so a strong pointer in its callback would keep this object alive for
    // good.
    panel_.dismiss = [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->close();
        }
    };
}

bool HiddenItemsPanel::isVisible() const {
    return panel_.window().isVisible();
}

void HiddenItemsPanel::present(std::vector<NativeMenuItem> items, ShelfLoading loading,
                               std::optional<std::string> message,
                               const std::shared_ptr<platform::StatusItem>& below,
                               SelectAction onSelect, DismissAction onDismiss) {
    platform::StatusBarButton* button = below ? below->button() : nullptr;
    auto buttonWindow = button ? button->window() : nullptr;
    if (!buttonWindow) {
        return;
    }
    const Rect anchor =
        buttonWindow->convertRectToScreen(button->convertRectToWindow(button->bounds()));
    const auto screen = screenFor(anchor, *buttonWindow);
    if (!screen) {
        return;
    }
    // Nothing is stored before this point, so a call that finds no window or screen leaves the
    // earlier items and callbacks in force. From here they are replaced, and the previous dismiss
    // callback is dropped without being called.
    anchor_ = below;
    items_ = std::move(items);
    onSelect_ = std::move(onSelect);
    onDismiss_ = std::move(onDismiss);

    const Rect area = screen->visibleFrame.insetBy(screenInset, screenInset);
    // With a visible frame ending at y 876 and a button whose bottom is at 878, the inset area
    // allows 868 and the button 872, so the top is 868.
    const double top = std::min(area.maxY(), anchor.minY() - distanceBelowButton);
    const double maxHeight = std::max(top - area.minY(), 1.0);
    const Size size =
        content_.configure(items_, loading, message, std::min(area.width, widestPanel), maxHeight,
                           [weak = weak_from_this()](platform::Button& sender) {
                               if (auto self = weak.lock()) {
                                   self->selectItem(sender);
                               }
                           });
    // The right edge wins over the left one when the panel is wider than the room.
    double x = anchor.midX() - size.width / 2;
    // In an area from 8 to 1432, a panel 420 wide under a button centred at 1400 would start at
    // 1190 and is pulled back to 1012.
    x = std::max(x, area.minX());
    x = std::min(x, area.maxX() - size.width);
    const double y = std::max(top - size.height, area.minY());

    platform::Panel& window = panel_.window();
    window.setFrame(Rect(x, y, size.width, size.height), true);
    // A refresh must not install monitors again: the new tokens would overwrite the old ones,
    // which could then no longer be removed.
    if (!window.isVisible()) {
        installMonitors();
        window.makeKeyAndOrderFront();
    }
}

std::optional<platform::Screen> HiddenItemsPanel::screenFor(
    const Rect& anchor, platform::StatusBarWindow& buttonWindow) const {
    const std::vector<platform::Screen> screens = services_.platform.screens.screens();
    for (const platform::Screen& screen : screens) {
        if (screen.frame.contains(anchor.center())) {
            return screen;
        }
    }
    // The screen that holds most of the button's window, else the main one.
    const Rect frame = buttonWindow.frame();
    const platform::Screen* best = nullptr;
    double bestArea = 0;
    for (const platform::Screen& screen : screens) {
        const double width = std::min(frame.maxX(), screen.frame.maxX()) -
                             std::max(frame.minX(), screen.frame.minX());
        const double height = std::min(frame.maxY(), screen.frame.maxY()) -
                              std::max(frame.minY(), screen.frame.minY());
        // Both sides are tested because two negative ones multiply to a positive area: -10 by -20
        // would count as 200.
        if (width > 0 && height > 0 && width * height > bestArea) {
            best = &screen;
            bestArea = width * height;
        }
    }
    if (best) {
        return *best;
    }
    if (!screens.empty()) {
        return screens.front();
    }
    return std::nullopt;
}

void HiddenItemsPanel::close() {
    const bool wasVisible = isVisible();
    removeMonitors();
    // Taken out before orderOut(), which may report the loss of key status while it runs; a nested
    // close() then finds no callback to run a second time.
    DismissAction dismiss = std::exchange(onDismiss_, {});
    onSelect_ = {};
    panel_.window().orderOut();
    if (wasVisible && dismiss) {
        dismiss();
    }
}

void HiddenItemsPanel::selectItem(platform::Button& sender) {
    const std::int64_t tag = sender.tag();
    if (tag < 0 || static_cast<std::size_t>(tag) >= items_.size()) {
        return;
    }
    // These are copies because close() clears onSelect_, and the dismiss callback it runs may call
    // present(), which replaces items_.
    const NativeMenuItem item = items_[static_cast<std::size_t>(tag)];
    const SelectAction select = onSelect_;
    const Rect onScreen =
        panel_.window().convertRectToScreen(sender.convertRectTo(sender.bounds(), nullptr));
    close();
    if (select) {
        select(item, {onScreen.minX(), onScreen.minY() - pickPointOffset});
    }
}

void HiddenItemsPanel::installMonitors() {
    platform::EventMonitors& monitors = services_.platform.eventMonitors;
    const auto weak = weak_from_this();
    // Returning none swallows the event; once the panel object is gone, events pass through
    // unchanged.
    localMonitor_ = monitors.addLocalMonitor(
        platform::eventMask::leftMouseDown | platform::eventMask::rightMouseDown |
            platform::eventMask::otherMouseDown | platform::eventMask::keyDown,
        [weak](const ApplicationEvent& event) -> std::optional<ApplicationEvent> {
            auto self = weak.lock();
            return self ? self->localEvent(event) : event;
        });
    globalMonitor_ = monitors.addGlobalMonitor(platform::eventMask::leftMouseDown |
                                                   platform::eventMask::rightMouseDown |
                                                   platform::eventMask::otherMouseDown,
                                               [weak](const ApplicationEvent& event) {
                                                   if (auto self = weak.lock()) {
                                                       self->globalEvent(event);
                                                   }
                                               });
}

void HiddenItemsPanel::removeMonitors() {
    platform::EventMonitors& monitors = services_.platform.eventMonitors;
    // The token is cleared first, so a second call, as when the destructor follows close(), does
    // nothing.
    if (auto token = std::exchange(localMonitor_, std::nullopt)) {
        monitors.removeMonitor(*token);
    }
    if (auto token = std::exchange(globalMonitor_, std::nullopt)) {
        monitors.removeMonitor(*token);
    }
}

std::optional<ApplicationEvent> HiddenItemsPanel::localEvent(const ApplicationEvent& event) {
    if (!isVisible()) {
        return event;
    }
    if (event.type == EventType::keyDown) {
        if (event.keyCode == platform::keyCode::escape) {
            close();
            return std::nullopt;
        }
        return event;
    }
    const bool inPanel = event.window && *event.window == panel_.window().ref();
    // An event without a window counts as outside the panel. A press on the toggle leaves the
    // panel open, so the toggle's action still finds it shown.
    if (event.isMouseDown() && !inPanel && !pointerOnAnchor()) {
        close();
    }
    // The click that closes the panel still goes on to whatever was clicked.
    return event;
}

void HiddenItemsPanel::globalEvent(const ApplicationEvent& event) {
    if (event.isMouseDown() && !pointerOnAnchor()) {
        close();
    }
}

std::optional<Rect> HiddenItemsPanel::anchorRect() const {
    auto item = anchor_.lock();
    platform::StatusBarButton* button = item ? item->button() : nullptr;
    return button ? button->screenFrame() : std::nullopt;
}

bool HiddenItemsPanel::pointerOnAnchor() const {
    const auto anchor = anchorRect();
    return anchor && anchor->contains(services_.platform.eventMonitors.mouseLocation());
}

void HiddenItemsPanel::windowDidResignKey(platform::Window& window) {
    (void)window;
    // Pressing the toggle may take key status away before its action runs, so this case is left to
    // that action too.
    if (isVisible() && !pointerOnAnchor()) {
        close();
    }
}

void HiddenItemsPanel::cancelOperation(platform::Window& window) {
    (void)window;
    panel_.cancelOperation();
}

}  // namespace quorvane
