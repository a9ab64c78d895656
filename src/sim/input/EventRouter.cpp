/*
 * Turns mouse, wheel and key input into hand-overs to the application port and into actions on
 * popups and status items. A press records in `pressedOn_` and the other `press` members who owns
 * the gesture, and the drags and the release that follow go by that record. What is meant for the
 * application is posted to the scheduler and reaches the port later, while the taps are given the
 * event at the end of the same call. The `user` methods build the events of the user's hand;
 * `handle` takes posted ones as well.
 */
#include "sim/input/EventRouter.h"

#include <utility>

namespace quorvane::sim {
namespace {

using platform::EventType;
using platform::MouseButton;

// The buttons have separate bits, so both held give 3; whatever is not the right button counts as
// the left.
std::uint32_t buttonBit(MouseButton button) {
    return button == MouseButton::right ? 2u : 1u;
}

bool holdsCommand(const platform::Event& event) {
    return (event.flags & platform::eventFlags::command) != 0;
}

bool isThisApplicationsMenu(const WindowEntry& entry) {
    return entry.ownedByThisApplication && entry.role == WindowRole::menu;
}

}  // namespace

EventRouter::EventRouter(ScreenMap& screen, const WindowList& list, ForeignWindows& windows,
                         MenuBar& menuBar, EventTaps& taps, Scheduler& scheduler, Held held)
    : screen_(screen),
      list_(list),
      windows_(windows),
      menuBar_(menuBar),
      taps_(taps),
      scheduler_(scheduler),
      pointer_(held.pointer),
      userButtons_(held.buttons),
      userModifiers_(held.modifiers) {}

void EventRouter::handle(const platform::Event& event, Origin origin) {
    switch (event.type) {
        case EventType::mouseMoved:
            pointer_ = event.location;
            moved(event);
            break;
        case EventType::leftMouseDragged:
        case EventType::rightMouseDragged:
            pointer_ = event.location;
            // Only movement turns a held item into a drop, so a plain command-click leaves the
            // order alone.
            if (dragItem_ && event.type == EventType::leftMouseDragged) {
                dragMoved_ = true;
            }
            dragged(event);
            break;
        case EventType::leftMouseDown:
        case EventType::rightMouseDown:
            buttonDown(event, origin);
            break;
        case EventType::leftMouseUp:
        case EventType::rightMouseUp:
            buttonUp(event, origin);
            break;
        default:
            break;
    }
    taps_.deliver(event.type, event);
}

// ---------------------------------------------------------------------------------------------
// Presses

void EventRouter::buttonDown(const platform::Event& event, Origin origin) {
    pointer_ = event.location;
    const bool left = event.type == EventType::leftMouseDown;
    // Posted presses have a mask of their own, so releasing a posted button does not clear one the
    // user's hand still holds in `userButtons_`.
    if (origin == Origin::posted) {
        postedButtons_ |= buttonBit(left ? MouseButton::left : MouseButton::right);
    }
    // Cleared up front because some paths below set only part of the record; a system drag of an
    // own item relies on `pressedOn_` staying at nothing.
    pressedOn_ = PressedOn::nothing;
    pressWindow_ = 0;
    pressTarget_ = 0;
    pressClosedPopupOf_ = 0;
    // Comes before the hit test because an open menu of this application takes a press anywhere,
    // even outside itself; popups are then left as they are.
    if (pressIntoOpenMenu(event)) {
        return;
    }
    const HitTarget hit = screen_.hitTest(event.location);
    // A press outside the open popup closes it.
    const auto window = hit.window ? list_.find(hit.window) : std::nullopt;
    if (!window || !window->isPopup()) {
        // The owner is asked for before the popups close, while there still is one. The release
        // uses it to keep the press that closed an item's popup from pressing that item again.
        pressClosedPopupOf_ = windows_.openPopupOwner();
        windows_.closeAllPopups();
    }
    if (window && window->ownedByThisApplication) {
        pressedOn_ = PressedOn::thisApplicationsWindow;
        pressWindow_ = window->number;
        handOver([event, number = window->number](ApplicationPort& port) {
            port.windowEvent(event, number);
        });
        return;
    }
    // Kept for the release, which compares the item it lands on with the one pressed.
    pressTarget_ = hit.statusItem;
    if (const StatusItemState* item = menuBar_.item(pressTarget_)) {
        pressStatusItem(event, *item);
        return;
    }
    // A right press on a title, or any press on it without a port, falls through to the
    // other-application case. `pressWindow_` stays 0 here, so the rest of the press goes to the
    // open menu under the pointer or to the application itself.
    if (hit.ownMenu && port_ && event.type == EventType::leftMouseDown) {
        // Its menu opens on the press; the rest of the press is the open menu's.
        pressedOn_ = PressedOn::thisApplicationsWindow;
        handOver([event, menu = *hit.ownMenu](ApplicationPort& port) {
            port.menuTitleEvent(event, menu);
        });
        return;
    }
    pressedOn_ = PressedOn::otherApplication;
    toOtherApplication(event, hit.kind == HitTarget::Kind::menuBar ? ApplicationPort::Focus::kept
                                                                   : ApplicationPort::Focus::taken);
}

bool EventRouter::pressIntoOpenMenu(const platform::Event& event) {
    const auto menu = openMenuAt(event.location);
    if (!menu) {
        return false;
    }
    pressedOn_ = PressedOn::thisApplicationsWindow;
    pressWindow_ = *menu;
    handOver(
        [event, number = pressWindow_](ApplicationPort& port) { port.windowEvent(event, number); });
    return true;
}

// Gives none when no menu of this application is open or no port is set, a window number when the
// location is on such a menu, and 0 when one is open but the location is outside. Callers must
// therefore test for a value, not for zero.
std::optional<std::uint32_t> EventRouter::openMenuAt(Point location) const {
    if (!port_ || !list_.anyOnScreen(isThisApplicationsMenu)) {
        return std::nullopt;
    }
    const auto menu = list_.at(location, isThisApplicationsMenu);
    return menu ? menu->number : 0;
}

bool EventRouter::commandDragsItem(const platform::Event& event,
                                   const StatusItemState& item) const {
    // When one of these conditions fails the press is an ordinary one: a right press with command
    // held still goes to the item.
    return event.type == EventType::leftMouseDown && holdsCommand(event) &&
           !menuBar_.usesPositionTable() && item.onScreen && !item.fixed;
}

void EventRouter::pressStatusItem(const platform::Event& event, const StatusItemState& item) {
    const bool systemDrag = commandDragsItem(event, item);
    if (systemDrag) {
        dragItem_ = item.id;
        dragMoved_ = false;
    }
    // A press on a foreign item is handed over even when it starts a drag. For an own item the
    // drag press is not, and neither are its drags and release, because `pressedOn_` stays at
    // nothing.
    if (!item.own) {
        pressedOn_ = PressedOn::otherApplication;
        toOtherApplication(event, ApplicationPort::Focus::taken);
        return;
    }
    if (systemDrag) {
        return;  // The system's, not the button's.
    }
    pressedOn_ = PressedOn::statusItem;
    sendToButton(event, item, ApplicationPort::ButtonAction::send);
}

// ---------------------------------------------------------------------------------------------
// Drags and releases

void EventRouter::moved(const platform::Event& event) {
    // Its open menu tracks the pointer: the move goes to the menu under it, or to the
    // application outside them.
    if (const auto menu = openMenuAt(event.location)) {
        // With no menu open a move is not handed over; it only reaches the taps.
        handOver(
            [event, number = *menu](ApplicationPort& port) { port.windowEvent(event, number); });
    }
}

std::uint32_t EventRouter::pressedWindowAt(Point location) const {
    // The press may have opened a menu (one of its menu titles) or begun in one; the menu
    // under the pointer takes the rest of it.
    return openMenuAt(location).value_or(pressWindow_);
}

void EventRouter::dragged(const platform::Event& event) {
    // After a press on an own status item no drag is handed over; its button hears only the press
    // and the release.
    if (pressedOn_ == PressedOn::thisApplicationsWindow) {
        handOver([event, number = pressedWindowAt(event.location)](ApplicationPort& port) {
            port.windowEvent(event, number);
        });
    } else if (pressedOn_ == PressedOn::otherApplication) {
        toOtherApplication(event, ApplicationPort::Focus::kept);
    }
}

void EventRouter::buttonUp(const platform::Event& event, Origin origin) {
    pointer_ = event.location;
    const bool left = event.type == EventType::leftMouseUp;
    if (origin == Origin::posted) {
        postedButtons_ &= ~buttonBit(left ? MouseButton::left : MouseButton::right);
    }
    // Taken and cleared in one step, so the early return below leaves no owner behind and a
    // release without a press counts as on nothing.
    const PressedOn pressedOn = std::exchange(pressedOn_, PressedOn::nothing);
    // Only a left press starts a system drag, so only a left release ends it. Returning here skips
    // `releaseStatusItem`, so dropping an item does not also press it.
    if (left && dragItem_) {
        endDrag(event.location);
        if (pressedOn == PressedOn::otherApplication) {
            toOtherApplication(event, ApplicationPort::Focus::kept);
        }
        return;
    }
    if (pressedOn == PressedOn::thisApplicationsWindow) {
        handOver([event, number = pressedWindowAt(event.location)](ApplicationPort& port) {
            port.windowEvent(event, number);
        });
    } else {
        // Tested before `releaseStatusItem`, which may press an item, so the window looked up
        // below is the one that was under the pointer when the button came up.
        const HitTarget hit = screen_.hitTest(event.location);
        releaseStatusItem(event, hit);
        if (pressedOn == PressedOn::otherApplication) {
            const auto window = hit.window ? list_.find(hit.window) : std::nullopt;
            if (window && window->isPopup()) {
                // Popups are clicked on the release; the press inside one merely left it open.
                windows_.clickPopup(*window, event.location);
            }
            toOtherApplication(event, ApplicationPort::Focus::kept);
        }
    }
    pressWindow_ = 0;
    pressTarget_ = 0;
    pressClosedPopupOf_ = 0;
}

void EventRouter::releaseStatusItem(const platform::Event& event, const HitTarget& hit) {
    // Looked up again by id, as the item may have gone since the press; then nothing is left to
    // act on.
    StatusItemState* item = menuBar_.item(pressTarget_);
    if (!item) {
        return;
    }
    const bool onItem = hit.statusItem == item->id;
    if (item->own) {
        // The release goes to the button that was pressed; it acts only when let go on it.
        sendToButton(
            event, *item,
            onItem ? ApplicationPort::ButtonAction::send : ApplicationPort::ButtonAction::none);
    } else if (onItem && !holdsCommand(event) && pressClosedPopupOf_ != item->id) {
        // A foreign item needs a plain click that ends where it began. If item 5 has its popup
        // open, the press closes it and records 5, so the release on 5 does nothing; the next
        // click records no owner and presses the item.
        windows_.press(*item, ForeignWindows::PressedBy::pointer);
    }
}

void EventRouter::sendToButton(const platform::Event& event, const StatusItemState& item,
                               ApplicationPort::ButtonAction action) {
    // The mask only takes the action away; with a port the event is still handed over. With a mask
    // of left up alone, the left press goes out as `none` and the release on the button as `send`.
    if (!(item.actionMask & platform::eventMaskBit(event.type))) {
        action = ApplicationPort::ButtonAction::none;
    }
    if (!port_) {
        // Without a port the menu bar sends the action itself, and an event with no action is
        // dropped.
        if (action == ApplicationPort::ButtonAction::send) {
            menuBar_.sendAction(item, platform::ApplicationEvent{event.type, event.flags});
        }
        return;
    }
    handOver([event, id = item.id, action](ApplicationPort& port) {
        port.statusItemEvent(event, id, action);
    });
}

void EventRouter::endDrag(Point location) {
    const StatusItemState* dragged = menuBar_.item(dragItem_);
    // A drag that never moved, or whose item is gone, drops nothing, but the state below is
    // cleared all the same.
    if (dragged && dragMoved_) {
        menuBar_.drop(*dragged, location.x);
    }
    dragItem_ = 0;
    dragMoved_ = false;
    // Cleared here because `buttonUp` returns before its own clearing.
    pressTarget_ = 0;
    pressClosedPopupOf_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Hand-over to this application

void EventRouter::toOtherApplication(const platform::Event& event, ApplicationPort::Focus focus) {
    handOver([event, focus](ApplicationPort& port) { port.otherApplicationEvent(event, focus); });
}

// Posts instead of calling, so the port runs after the routing call has returned. Closures passed
// in must hold the event and numbers by value, as references to the caller's locals would dangle
// by then.
void EventRouter::handOver(std::function<void(ApplicationPort&)> deliver) {
    if (!port_) {
        return;
    }
    // Captures `this`, so the router must outlive what it has posted.
    scheduler_.post([this, deliver = std::move(deliver)] {
        ApplicationPort* port = nullptr;
        {
            // The port is read again under the lock, since it may have been replaced or removed
            // after the posting. The lock is released before `deliver`, so the port may call code
            // that takes it.
            auto held = scheduler_.lock();
            port = port_;
        }
        if (port) {
            deliver(*port);
        }
    });
}

// ---------------------------------------------------------------------------------------------
// The user's hand

platform::Event EventRouter::userEvent(EventType type, Point location,
                                       platform::EventFlags flags) const {
    platform::Event event;
    event.type = type;
    event.location = location;
    event.flags = flags;
    event.timestamp = scheduler_.timestamp();
    return event;
}

void EventRouter::userMove(Point point) {
    handle(userEvent(EventType::mouseMoved, point, userModifiers_), Origin::user);
}

void EventRouter::userPress(Point point, platform::EventFlags flags, MouseButton button) {
    userButtons_ |= buttonBit(button);
    const EventType type =
        button == MouseButton::right ? EventType::rightMouseDown : EventType::leftMouseDown;
    // The held modifiers are joined in, so command held from earlier makes this a command press
    // even with empty `flags`; `userModifiers_` itself does not change.
    platform::Event event = userEvent(type, point, flags | userModifiers_);
    event.button = button;
    event.clickState = 1;
    handle(event, Origin::user);
}

void EventRouter::userRelease(Point point, platform::EventFlags flags, MouseButton button) {
    userButtons_ &= ~buttonBit(button);
    const EventType type =
        button == MouseButton::right ? EventType::rightMouseUp : EventType::leftMouseUp;
    platform::Event event = userEvent(type, point, flags | userModifiers_);
    event.button = button;
    event.clickState = 1;
    handle(event, Origin::user);
}

void EventRouter::userDrag(Point point, platform::EventFlags flags, MouseButton button) {
    const EventType type =
        button == MouseButton::right ? EventType::rightMouseDragged : EventType::leftMouseDragged;
    // The button mask is left alone: a drag goes on with a press made earlier and does not begin
    // one.
    platform::Event event = userEvent(type, point, flags | userModifiers_);
    event.button = button;
    handle(event, Origin::user);
}

void EventRouter::userScroll(ScrollDelta delta) {
    // A scroll happens where the pointer last was. It does not go through `handle`, so it must
    // deliver to the taps itself.
    const platform::Event event = userEvent(EventType::scrollWheel, pointer_, userModifiers_);
    const HitTarget hit = screen_.hitTest(pointer_);
    const auto window = hit.window ? list_.find(hit.window) : std::nullopt;
    const std::uint32_t number = window && window->ownedByThisApplication ? window->number : 0;
    handOver(
        [event, delta, number](ApplicationPort& port) { port.scrollEvent(event, delta, number); });
    taps_.deliver(event.type, event);
}

void EventRouter::userKey(EventType type, const KeyStroke& key, platform::EventFlags flags) {
    // Keys do not go through `handle` either: they leave the pointer and the press record alone,
    // so one may arrive in the middle of a drag.
    const platform::Event event = userEvent(type, pointer_, flags | userModifiers_);
    handOver([event, key](ApplicationPort& port) { port.keyEvent(event, key); });
    taps_.deliver(type, event);
}

}  // namespace quorvane::sim
