#pragma once

// What the window server needs of the rest of the simulated desktop: the displays, the pointer
// and modifier keys, this application's activation, window numbers and the frames saved under
// autosave names. The desktop implements it; tests use a small fixed one.
//
// The window server calls it on the main thread and never while holding its own lock, so an
// implementation may take the desktop's lock and call back into the window server's
// thread-safe queries.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Geometry.h"
#include "platform/Image.h"
#include "platform/InputEvents.h"
#include "platform/Screens.h"

namespace quorvane::sim {

class WindowServerHost {
  public:
    virtual ~WindowServerHost() = default;

    // This application's process, the owner of the windows it makes.
    virtual std::int32_t processIdentifier() = 0;
    // The displays in screen coordinates (bottom-left origin), the primary first.
    virtual std::vector<platform::Screen> screens() = 0;
    // The pointer in screen coordinates, and the modifier keys held.
    virtual Point mouseLocation() = 0;
    virtual platform::EventFlags modifierFlags() = 0;

    virtual bool isApplicationActive() = 0;
    // Makes this application the active one. The desktop reports the change back through
    // SimApplication::activationChanged, at once or later on the main loop.
    virtual void activateApplication() = 0;
    // The titles of the application's main menu changed (none: it has no main menu); the menu
    // bar shows them while it is active.
    virtual void mainMenuTitlesChanged(const std::vector<std::string>& titles) = 0;
    // The application has terminated; its windows are gone.
    virtual void applicationTerminated() = 0;
    virtual platform::Image applicationIcon() = 0;

    // A window number not used by any other window of the desktop.
    virtual std::uint32_t allocateWindowNumber() = 0;
    // Window frames kept under autosave names (in the application's preferences).
    virtual std::optional<Rect> savedWindowFrame(std::string_view name) = 0;
    virtual void saveWindowFrame(std::string_view name, const Rect& frame) = 0;
};

}  // namespace quorvane::sim
