/*
 * Stands for a button without keeping any of its state: every call locks the world, looks the item
 * up by id and works on the record found there. Once that lookup fails, setters do nothing and
 * getters answer with an empty, false or null value. Most fields pass through two small templates,
 * while the image is handed to the menu bar to set.
 */
#include "sim/menubar/SimStatusBarButton.h"

#include "sim/menubar/SimStatusBarWindow.h"

namespace quorvane::sim {

// The member pointer selects the field, so one lookup serves getters of different types. The value
// is copied out while the lock is held, so no caller keeps a reference into the record.
template <class T>
T SimStatusBarButton::read(T StatusItemState::*field, T absent) const {
    auto world = world_.lock();
    const StatusItemState* item = world.menuBar().item(item_);
    return item ? item->*field : absent;
}

template <class T>
void SimStatusBarButton::write(T StatusItemState::*field, T value) {
    auto world = world_.lock();
    if (StatusItemState* item = world.menuBar().item(item_)) {
        item->*field = std::move(value);
    }
}

void SimStatusBarButton::setImage(std::optional<platform::Image> image) {
    auto world = world_.lock();
    if (StatusItemState* item = world.menuBar().item(item_)) {
        world.menuBar().setImage(*item, std::move(image));
    }
}

std::optional<platform::Image> SimStatusBarButton::image() const {
    return read(&StatusItemState::image, std::optional<platform::Image>());
}

void SimStatusBarButton::setToolTip(std::optional<std::string> text) {
    write(&StatusItemState::toolTip, std::move(text));
}

std::optional<std::string> SimStatusBarButton::toolTip() const {
    return read(&StatusItemState::toolTip, std::optional<std::string>());
}

void SimStatusBarButton::setAccessibilityLabel(std::optional<std::string> text) {
    write(&StatusItemState::description, std::move(text));
}

std::optional<std::string> SimStatusBarButton::accessibilityLabel() const {
    return read(&StatusItemState::description, std::optional<std::string>());
}

void SimStatusBarButton::setAccessibilityHelp(std::optional<std::string> text) {
    write(&StatusItemState::help, std::move(text));
}

std::optional<std::string> SimStatusBarButton::accessibilityHelp() const {
    return read(&StatusItemState::help, std::optional<std::string>());
}

void SimStatusBarButton::setAccessibilityIdentifier(std::string identifier) {
    // Both arguments must give the template the same T, so the string is wrapped to match the
    // optional field.
    write(&StatusItemState::identifier, std::optional<std::string>(std::move(identifier)));
}

std::string SimStatusBarButton::accessibilityIdentifier() const {
    // An identifier that was never set reads as an empty string, just as for an item that is gone.
    return read(&StatusItemState::identifier, std::optional<std::string>()).value_or("");
}

void SimStatusBarButton::setAccessibilityElement(bool isElement) {
    write(&StatusItemState::accessibilityElement, isElement);
}

bool SimStatusBarButton::isAccessibilityElement() const {
    return read(&StatusItemState::accessibilityElement, false);
}

void SimStatusBarButton::setAction(Action action) {
    write(&StatusItemState::action, std::move(action));
}

void SimStatusBarButton::sendActionOn(std::uint64_t eventMask) {
    // The new mask replaces the old one instead of adding to it; a fresh record has only left
    // mouse up set.
    write(&StatusItemState::actionMask, eventMask);
}

std::shared_ptr<platform::StatusBarWindow> SimStatusBarButton::window() {
    auto world = world_.lock();
    const StatusItemState* item = world.menuBar().item(item_);
    // An item that is hidden, or that no layout has placed yet, has no window.
    if (!item || !item->visible || !item->frame) {
        return nullptr;
    }
    // A new object comes back on each call, so compare windows by what they answer, not by
    // pointer.
    return std::make_shared<SimStatusBarWindow>(world_, item_);
}

std::optional<platform::ViewRef> SimStatusBarButton::superview() {
    auto world = world_.lock();
    const StatusItemState* item = world.menuBar().item(item_);
    if (!item) {
        return std::nullopt;
    }
    return platform::ViewRef{item->superview};
}

Rect SimStatusBarButton::bounds() {
    auto world = world_.lock();
    const StatusItemState* item = world.menuBar().item(item_);
    if (!item) {
        return {};
    }
    // The origin is zero because bounds are in the button's own coordinates; window()->frame()
    // tells where it is on the desktop.
    return Rect(0, 0, world.menuBar().contentLength(*item), world.displays().thickness());
}

}  // namespace quorvane::sim
