#include "sim/input/EventRouter.h"

#include <algorithm>

namespace quorvane::sim {
namespace {

using platform::EventType;
using platform::MouseButton;

std::uint32_t buttonBit(MouseButton button) {
    return button == MouseButton::right ? 2u : 1u;
}

bool holdsCommand(const platform::Event& event) {
    return (event.flags & platform::eventFlags::command) != 0;
}

}  // namespace

EventRouter::EventRouter(ScreenMap& screen, ForeignWindows& windows, MenuBar& menuBar,
                         EventTaps& taps, Scheduler& scheduler, Held held)
    : screen_(screen),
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
        case EventType::leftMouseDragged:
        case EventType::rightMouseDragged:
            pointer_ = event.location;
            if (dragItem_ && event.type == EventType::leftMouseDragged) {
                dragMoved_ = true;
            }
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

void EventRouter::buttonDown(const platform::Event& event, Origin origin) {
    pointer_ = event.location;
    const bool left = event.type == EventType::leftMouseDown;
    if (origin == Origin::posted) {
        postedButtons_ |= buttonBit(left ? MouseButton::left : MouseButton::right);
    }
    const HitTarget hit = screen_.hitTest(event.location);
    // A press outside the open popup closes it.
    pressClosedPopupOf_ = 0;
    const auto hitWindow = windows_.windows();
    if (std::none_of(hitWindow.begin(), hitWindow.end(), [&hit](const WindowEntry& entry) {
            return entry.number == hit.window && entry.isPopup();
        })) {
        pressClosedPopupOf_ = windows_.openPopupOwner();
        windows_.closeAllPopups();
    }
    pressTarget_ = hit.statusItem;
    const StatusItemState* item = menuBar_.item(pressTarget_);
    if (!item) {
        return;
    }
    if (left && holdsCommand(event)) {
        if (!menuBar_.usesPositionTable() && item->onScreen && !item->fixed) {
            dragItem_ = item->id;
            dragMoved_ = false;
        }
    } else if (item->own && (item->actionMask & platform::eventMaskBit(event.type))) {
        menuBar_.sendAction(*item, platform::ApplicationEvent{event.type, event.flags});
    }
}

void EventRouter::buttonUp(const platform::Event& event, Origin origin) {
    pointer_ = event.location;
    const bool left = event.type == EventType::leftMouseUp;
    if (origin == Origin::posted) {
        postedButtons_ &= ~buttonBit(left ? MouseButton::left : MouseButton::right);
    }
    if (left && dragItem_) {
        endDrag(event.location);
        return;
    }
    const HitTarget hit = screen_.hitTest(event.location);
    StatusItemState* item = menuBar_.item(pressTarget_);
    if (item && hit.statusItem == item->id && !holdsCommand(event)) {
        if (item->own) {
            if (item->actionMask & platform::eventMaskBit(event.type)) {
                menuBar_.sendAction(*item, platform::ApplicationEvent{event.type, event.flags});
            }
        } else if (pressClosedPopupOf_ != item->id) {
            windows_.press(*item, ForeignWindows::PressedBy::pointer);
        }
    }
    pressTarget_ = 0;
    pressClosedPopupOf_ = 0;
}

void EventRouter::endDrag(Point location) {
    const StatusItemState* dragged = menuBar_.item(dragItem_);
    if (dragged && dragMoved_) {
        menuBar_.drop(*dragged, location.x);
    }
    dragItem_ = 0;
    dragMoved_ = false;
    pressTarget_ = 0;
}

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

void EventRouter::userDrag(Point point, platform::EventFlags flags) {
    handle(userEvent(EventType::leftMouseDragged, point, flags | userModifiers_), Origin::user);
}

}  // namespace quorvane::sim
