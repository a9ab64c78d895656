#pragma once

// The window server's view of the desktop it runs on: the world's displays, pointer and
// modifier keys, this application's activation (it is active while it is the frontmost
// application), window numbers from the world's one counter, and window frames kept under
// autosave names in this application's user defaults, as the platform keeps them.
//
// Once attached to the application object it tells it when this application becomes active or
// inactive and when the displays change, on the main loop as the world announces them.
//
// Main thread only; it takes the world's lock for each call.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/Published.h"
#include "platform/Screens.h"
#include "platform/UserDefaults.h"
#include "sim/windows/WindowServerHost.h"
#include "sim/world/World.h"

namespace quorvane::sim {

class SimApplication;

class DesktopWindowHost final : public WindowServerHost {
  public:
    DesktopWindowHost(World& world, platform::Screens& screens, platform::UserDefaults& defaults);
    ~DesktopWindowHost() override;
    DesktopWindowHost(const DesktopWindowHost&) = delete;
    DesktopWindowHost& operator=(const DesktopWindowHost&) = delete;

    void attach(SimApplication& application);

    std::int32_t processIdentifier() override { return world_.ownProcessIdentifier(); }
    std::vector<platform::Screen> screens() override { return screens_.screens(); }
    Point mouseLocation() override;
    platform::EventFlags modifierFlags() override;
    bool isApplicationActive() override;
    void activateApplication() override;
    void mainMenuTitlesChanged(const std::vector<std::string>& titles) override {
        world_.setOwnMenus(titles);
    }
    // Its defaults are written out, its status items leave the menu bar, and the next
    // application becomes frontmost.
    void applicationTerminated() override;
    platform::Image applicationIcon() override;
    std::uint32_t allocateWindowNumber() override;
    // Kept as the platform keeps them: "NSWindow Frame <name>" = "x y width height" (screen
    // coordinates). A value in another form is no saved frame.
    std::optional<Rect> savedWindowFrame(std::string_view name) override;
    void saveWindowFrame(std::string_view name, const Rect& frame) override;

  private:
    void activationMayHaveChanged();

    World& world_;
    platform::Screens& screens_;
    platform::UserDefaults& defaults_;
    SimApplication* application_ = nullptr;
    std::vector<std::uint64_t> observers_;
    Subscription screensChanged_;
};

}  // namespace quorvane::sim
