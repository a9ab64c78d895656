#pragma once

// Where input routing hands over the events this application has a part in: those bound for
// its windows, menus and status item buttons, every key, and (for its global monitors) those
// bound for other applications. The router decides where an event goes under the world's
// lock and posts the hand-over to the main loop, so these run there, without the lock, in the
// order the events came.

#include <cstdint>
#include <string>

#include "platform/InputEvents.h"

namespace quorvane::sim {

// A key as the keyboard sends it: its virtual key code and the text it types without
// modifiers.
struct KeyStroke {
    std::uint16_t keyCode = 0;
    std::string characters;
};

// A turn of the scroll wheel in points, with the platform's signs: a positive delta moves the
// content right (x) or down (y), towards the document's left or top edge.
struct ScrollDelta {
    double x = 0;
    double y = 0;
};

class ApplicationPort {
  public:
    // Whether a button's mask names the event, so that its action runs with it.
    enum class ButtonAction { none, send };
    // Whether a press bound for another application takes the keyboard from this one (every
    // press does but one on the blank menu bar).
    enum class Focus { kept, taken };

    virtual ~ApplicationPort() = default;

    // A mouse event for one of this application's windows (its menus and alerts included), or
    // with `window` 0 for the application itself outside its windows (a click away from its
    // open menu).
    virtual void windowEvent(const platform::Event& event, std::uint32_t window) = 0;
    // A mouse event on one of this application's status item buttons.
    virtual void statusItemEvent(const platform::Event& event, std::uint64_t statusItem,
                                 ButtonAction action) = 0;
    // A press on one of this application's menu titles on the menu bar (`menu` 0 is the Apple
    // menu, 1 its application menu, then the rest of its main menu).
    virtual void menuTitleEvent(const platform::Event& event, int menu) = 0;
    // A key down or up; this application takes it when it has the keyboard.
    virtual void keyEvent(const platform::Event& event, const KeyStroke& key) = 0;
    // A mouse event bound for another application, its extras, its menus or the desktop.
    virtual void otherApplicationEvent(const platform::Event& event, Focus focus) = 0;
    // A scroll wheel event over one of this application's windows, or (`window` 0) over
    // anything else, which only its global monitors see.
    virtual void scrollEvent(const platform::Event& event, ScrollDelta delta,
                             std::uint32_t window) = 0;
};

}  // namespace quorvane::sim
