#pragma once

// Reveals the hidden section on a plain click into blank menu bar space: a listen-only tap sees
// the session's left clicks, keeps those made without modifier keys and let go within 4 points
// of where they were pressed, inside the menu bar strip of a display, and asks Accessibility
// what lies under the click. Only the menu bar itself (not an item, a menu or a window) calls
// the reveal action, with the time the press began.
//
// Main thread only: the tap runs on the main loop, and so do the queued and delayed checks,
// which hold the watcher weakly. A hit test that fails is tried once more after 0.12 s, unless
// the tap was removed or replaced meanwhile.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "base/Geometry.h"
#include "base/RunLoop.h"
#include "base/ThreadChecker.h"
#include "platform/Accessibility.h"
#include "platform/InputEvents.h"
#include "platform/Screens.h"
#include "platform/StatusBar.h"

namespace quorvane {

class MenuBarBlankClick : public std::enable_shared_from_this<MenuBarBlankClick> {
  public:
    // Receives the system uptime in seconds at which the press began.
    using Reveal = std::function<void(double startedAt)>;

    struct Services {
        RunLoop& loop;
        platform::Accessibility& accessibility;
        platform::InputEvents& inputEvents;
        platform::Screens& screens;
        platform::StatusBar& statusBar;
    };

    // Whether a failed hit test is tried once more.
    enum class Retry { once, no };

    static constexpr double clickSlop = 4;
    static constexpr Duration retryDelay = seconds(0.12);
    static constexpr float hitTestTimeout = 0.1f;

    static std::shared_ptr<MenuBarBlankClick> create(Services services);
    MenuBarBlankClick(const MenuBarBlankClick&) = delete;
    MenuBarBlankClick& operator=(const MenuBarBlankClick&) = delete;
    ~MenuBarBlankClick();

    // Installs the tap; does nothing while one is installed or without Accessibility trust.
    void start(Reveal reveal);
    void stop();
    bool isWatching() const { return tap_ != nullptr; }

  private:
    explicit MenuBarBlankClick(Services services);

    void tapped(platform::EventType type, const platform::Event& event);
    void handle(Point point, double startedAt, Retry retry);
    // Whether the point lies in the menu bar strip of one of the displays.
    bool inMenuBarStrip(Point point, const std::vector<platform::Screen>& screens);
    // Whether the hit test at the point finds the menu bar; none when it found nothing.
    std::optional<bool> hitsMenuBar(Point point);

    Services services_;
    ThreadChecker mainThread_;
    std::shared_ptr<platform::EventTap> tap_;
    // Counts installed taps, so that a delayed retry knows whether its tap is still the one.
    std::uint64_t tapGeneration_ = 0;
    std::optional<Point> press_;
    double startedAt_ = 0;
    Reveal reveal_;
};

}  // namespace quorvane
