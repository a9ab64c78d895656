#pragma once

// Input as the simulated system handles it: the pointer, the held mouse buttons (the user's and
// those of posted events) and modifier keys, and what each mouse event does. A press on an
// extra opens or closes its popup or menu when the button is let go on it; a click anywhere
// else closes the open popup; this application's buttons get their action for the events their
// mask names. Before 27.0.0 a command-drag of a status item along the bar moves it where it is
// dropped. Every event then goes to the taps that ask for it.
//
// Guarded by the world's lock.

#include <cstdint>

#include "base/Geometry.h"
#include "platform/InputEvents.h"
#include "sim/input/EventTaps.h"
#include "sim/menubar/MenuBar.h"
#include "sim/windows/ForeignWindows.h"
#include "sim/windows/ScreenMap.h"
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

    EventRouter(ScreenMap& screen, ForeignWindows& windows, MenuBar& menuBar, EventTaps& taps,
                Scheduler& scheduler, Held held);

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
    void userDrag(Point point, platform::EventFlags flags);

  private:
    void buttonDown(const platform::Event& event, Origin origin);
    void buttonUp(const platform::Event& event, Origin origin);
    // Ends a command-drag with the button let go at `location`.
    void endDrag(Point location);
    platform::Event userEvent(platform::EventType type, Point location,
                              platform::EventFlags flags) const;

    ScreenMap& screen_;
    ForeignWindows& windows_;
    MenuBar& menuBar_;
    EventTaps& taps_;
    Scheduler& scheduler_;

    Point pointer_;
    std::uint32_t userButtons_ = 0;
    std::uint32_t postedButtons_ = 0;
    platform::EventFlags userModifiers_ = 0;
    std::uint64_t pressTarget_ = 0;
    // The extra whose popup the current press closed: letting go on it does not reopen it.
    std::uint64_t pressClosedPopupOf_ = 0;
    std::uint64_t dragItem_ = 0;
    bool dragMoved_ = false;
};

}  // namespace quorvane::sim
