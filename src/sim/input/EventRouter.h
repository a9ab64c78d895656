#pragma once

// Input as the simulated system handles it: the pointer, the held mouse buttons (the user's and
// those of posted events) and modifier keys, and where each event goes.
//
// A mouse down goes to this application's open menu first (a press away from it only closes
// it), then to what the system-wide hit test finds: a window by level, then the menu bar (its
// status items, the application menus). A press on an extra opens or closes its popup or menu
// when the button is let go on it, and a click anywhere else closes the open popup; a press on
// one of this application's menu titles opens that menu; while one of its menus is open, moves
// go to it and the rest of a press goes to the menu under the pointer; a release
// on an enabled row of an extra's menu chooses it. This application's buttons get their action
// for the events their mask names. Before 27.0.0 a command-drag of a status item along the bar
// moves it where it is dropped, and a command press on an item is the system's, not the
// item's. The rest of a press (drags, the release) follows it to where it went. The scroll wheel
// turns what lies under the pointer, whatever is pressed. Keys go to this application, which
// takes them when it has the keyboard. Every event then goes to the taps that ask for it.
//
// What this application takes part in is handed to its ApplicationPort on the main loop (see
// there); without one attached, its buttons' actions are sent directly.
//
// Guarded by the world's lock.

#include <cstdint>
#include <functional>
#include <optional>

#include "base/Geometry.h"
#include "platform/InputEvents.h"
#include "sim/input/ApplicationPort.h"
#include "sim/input/EventTaps.h"
#include "sim/menubar/MenuBar.h"
#include "sim/windows/ForeignWindows.h"
#include "sim/windows/ScreenMap.h"
#include "sim/windows/WindowList.h"
#include "sim/world/Scheduler.h"

namespace quorvane::sim {

class EventRouter {
  public:
    // Where an event comes from: the user's own hand, or an application posting it.
    enum class Origin { user, posted };

    // What the user holds when the desktop starts.
    struct Held {
        Point pointer;
        platform::EventFlags modifiers = 0;
        std::uint32_t buttons = 0;
    };

    EventRouter(ScreenMap& screen, const WindowList& list, ForeignWindows& windows,
                MenuBar& menuBar, EventTaps& taps, Scheduler& scheduler, Held held);

    // This application's side; none detaches it.
    void attach(ApplicationPort* port) { port_ = port; }

    void handle(const platform::Event& event, Origin origin);

    Point pointer() const { return pointer_; }
    // Moves the pointer without an event.
    void warp(Point point) { pointer_ = point; }
    platform::EventFlags heldModifiers() const { return userModifiers_; }
    void holdModifiers(platform::EventFlags flags) { userModifiers_ = flags; }
    // Buttons held by the user or by posted events.
    std::uint32_t pressedButtons() const { return userButtons_ | postedButtons_; }
    void holdButtons(std::uint32_t buttons) { userButtons_ = buttons; }

    // The user's own hand.
    void userMove(Point point);
    void userPress(Point point, platform::EventFlags flags, platform::MouseButton button);
    void userRelease(Point point, platform::EventFlags flags, platform::MouseButton button);
    void userDrag(Point point, platform::EventFlags flags,
                  platform::MouseButton button = platform::MouseButton::left);
    void userKey(platform::EventType type, const KeyStroke& key, platform::EventFlags flags);
    // A turn of the scroll wheel at the pointer.
    void userScroll(ScrollDelta delta);

  private:
    // Where the mouse button that is down was pressed.
    enum class PressedOn { nothing, thisApplicationsWindow, statusItem, otherApplication };

    void buttonDown(const platform::Event& event, Origin origin);
    void buttonUp(const platform::Event& event, Origin origin);
    void dragged(const platform::Event& event);
    // A press while this application's menu is open; answers whether the menu took it.
    bool pressIntoOpenMenu(const platform::Event& event);
    // While this application's menu is open: the menu window at `location`, or 0 outside
    // them; none while no menu of it is open.
    std::optional<std::uint32_t> openMenuAt(Point location) const;
    void moved(const platform::Event& event);
    // Where the rest of a press on this application goes: its menu under the pointer while one
    // is open, else the window pressed.
    std::uint32_t pressedWindowAt(Point location) const;
    void pressStatusItem(const platform::Event& event, const StatusItemState& item);
    void releaseStatusItem(const platform::Event& event, const HitTarget& hit);
    // Whether a command press on the item starts the system's drag rather than a click.
    bool commandDragsItem(const platform::Event& event, const StatusItemState& item) const;
    // Ends a command-drag with the button let go at `location`.
    void endDrag(Point location);
    void toOtherApplication(const platform::Event& event, ApplicationPort::Focus focus);
    // Posts a hand-over to this application's side.
    void handOver(std::function<void(ApplicationPort&)> deliver);
    // The event to this application's button; its action runs when `action` says so and its
    // mask names the event.
    void sendToButton(const platform::Event& event, const StatusItemState& item,
                      ApplicationPort::ButtonAction action);
    platform::Event userEvent(platform::EventType type, Point location,
                              platform::EventFlags flags) const;

    ScreenMap& screen_;
    const WindowList& list_;
    ForeignWindows& windows_;
    MenuBar& menuBar_;
    EventTaps& taps_;
    Scheduler& scheduler_;
    ApplicationPort* port_ = nullptr;

    Point pointer_;
    std::uint32_t userButtons_ = 0;
    std::uint32_t postedButtons_ = 0;
    platform::EventFlags userModifiers_ = 0;
    PressedOn pressedOn_ = PressedOn::nothing;
    // The window of this application the press went to (0: the application outside them).
    std::uint32_t pressWindow_ = 0;
    std::uint64_t pressTarget_ = 0;
    // The extra whose popup the current press closed: letting go on it does not reopen it.
    std::uint64_t pressClosedPopupOf_ = 0;
    std::uint64_t dragItem_ = 0;
    bool dragMoved_ = false;
};

}  // namespace quorvane::sim
