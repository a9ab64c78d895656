#pragma once

// Hands the desktop's input to this application's window system, as the platform delivers
// events: an event for one of its windows goes to the application object in the window's base
// coordinates; a click on one of its status item buttons passes its local monitors and then
// runs the button's action with the event as the current event; a key goes to it while it has
// the keyboard (an open menu, a key window, or being active), otherwise to another application;
// and what goes to other applications is shown to its global monitors, a press there taking
// the keyboard from its windows and closing its transient popovers. A scroll wheel event goes to
// the window under the pointer, or to the global monitors when none of its windows is there.
//
// Main thread only (the world posts every hand-over to the main loop).

#include <optional>

#include "platform/ApplicationEvent.h"
#include "sim/input/ApplicationPort.h"
#include "sim/windows/WindowSystem.h"
#include "sim/world/World.h"

namespace quorvane::sim {

class WindowSystemPort final : public ApplicationPort {
  public:
    WindowSystemPort(World& world, WindowSystem& system) : world_(world), system_(system) {}

    void windowEvent(const platform::Event& event, std::uint32_t window) override;
    void statusItemEvent(const platform::Event& event, std::uint64_t statusItem,
                         ButtonAction action) override;
    // Opens the submenu of the main menu's item under the title, below the title, after the
    // local monitors saw the press (the Apple menu is the system's: nothing opens here).
    void menuTitleEvent(const platform::Event& event, int menu) override;
    void keyEvent(const platform::Event& event, const KeyStroke& key) override;
    void otherApplicationEvent(const platform::Event& event, Focus focus) override;
    void scrollEvent(const platform::Event& event, ScrollDelta delta,
                     std::uint32_t window) override;

  private:
    // The event with its location in screen coordinates and no window.
    platform::ApplicationEvent convert(const platform::Event& event) const;
    // Sends a mouse event to the application for one of its windows (0: none): in the window's
    // base coordinates, unless it closed since the event was routed.
    void sendToWindow(platform::ApplicationEvent event, std::uint32_t window);
    bool hasKeyboard();
    void openMainMenu(int menu);

    World& world_;
    WindowSystem& system_;
};

}  // namespace quorvane::sim
