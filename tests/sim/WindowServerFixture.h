#pragma once

// The window server on virtual time with a fixed desktop around it (FixedWindowHost).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/TaskEnvironment.h"
#include "sim/FixedWindowHost.h"
#include "sim/windows/SimWindow.h"
#include "sim/windows/WindowSystem.h"

namespace quorvane::sim::test {

class WindowServerTest : public ::testing::Test {
  protected:
    WindowServerTest() { host.application = &system.application(); }

    WindowServer& server() { return system.server(); }
    platform::UserInterface& ui() { return system.userInterface(); }
    SimApplication& application() { return system.application(); }

    static SimWindow& sim(platform::Window& window) { return dynamic_cast<SimWindow&>(window); }

    // A mouse or key event for a point of a window's base coordinates.
    static platform::ApplicationEvent event(platform::EventType type, platform::Window* window,
                                            Point location = {}) {
        platform::ApplicationEvent made;
        made.type = type;
        made.locationInWindow = location;
        made.clickCount = 1;
        if (window) {
            made.window = window->ref();
        }
        return made;
    }
    static platform::ApplicationEvent keyDown(std::uint16_t code, std::string characters,
                                              platform::EventFlags flags = 0) {
        platform::ApplicationEvent made;
        made.type = platform::EventType::keyDown;
        made.keyCode = code;
        made.characters = std::move(characters);
        made.modifierFlags = flags;
        return made;
    }
    // A click (press and release) at a point of a window's base coordinates.
    void click(platform::Window& window, Point location) {
        application().sendEvent(event(platform::EventType::leftMouseDown, &window, location));
        application().sendEvent(event(platform::EventType::leftMouseUp, &window, location));
    }
    // The centre of a view in its window's base coordinates.
    static Point centerOf(const platform::View& view) {
        return view.convertRectTo(view.bounds(), nullptr).center();
    }

    TaskEnvironment env;
    FixedWindowHost host;
    WindowList list;
    WindowSystem system{env.loop(), host, list};
};

}  // namespace quorvane::sim::test
