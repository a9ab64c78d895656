#pragma once

// The simulated user, for tests and scripts: finds what the screen shows (TargetLookup: this
// application's views and windows by accessibility identifier, label or title, status items by
// identifier, title, autosave name or label) and acts on it the way a person does, through the
// desktop's real input: the pointer moves there, the button goes down and up at the centre of
// the part of it that shows, and hit testing decides who gets the click.
//
// Every action checks first that what it names is on screen, that the name is not ambiguous
// and that some of it shows (a view scrolled wholly out of its scroll view does not), and
// throws UserActionError (its text says what is wrong) before it touches anything. Between its
// events the user lets the main loop run what they caused. A click takes no time; the pointer's
// travel does: a move or a drag goes in steps, by default one every 1/60 s (a display frame), and
// between steps time passes on the world's run loop as the user waits for each step's moment, so
// that timers run during a drag as they do while a person drags. Waiting is the loop's own: a timer
// for the moment and the loop run until it fires, which on a virtual clock moves time exactly as
// the task environment's fastForwardBy() does, and on a real clock takes real time.
//
// Main thread only.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Geometry.h"
#include "base/Time.h"
#include "sim/TargetLookup.h"
#include "sim/UserActionError.h"
#include "sim/UserTarget.h"
#include "sim/files/SimOpenPanel.h"
#include "sim/input/Keyboard.h"
#include "sim/windows/SimView.h"
#include "sim/windows/WindowSystem.h"
#include "sim/world/World.h"

namespace quorvane::sim {

// How the pointer travels: in `steps` equal moves, spread evenly over `duration` (by default
// each move DesktopUser::stepDuration after the one before).
struct PointerMotion {
    int steps = 8;
    std::optional<Duration> duration{};
};

class DesktopUser {
  public:
    enum class Click { left, right, command };
    using Motion = PointerMotion;

    static constexpr Duration stepDuration = seconds(1.0 / 60);

    DesktopUser(World& world, WindowSystem& system, SimOpenPanel& openPanel)
        : world_(world),
          server_(system.server()),
          application_(system.application()),
          openPanel_(openPanel),
          lookup_(world, server_) {}

    // This application's on-screen view with that accessibility identifier, laid out.
    SimView* findView(std::string_view identifier) { return server_.findView(identifier); }
    // The global frame (top-left origin) of what the name finds (TargetLookup), whole; none
    // when nothing of that name is on screen. Throws UserActionError for an ambiguous name.
    std::optional<Rect> frameOf(std::string_view name);
    // Where the user points for a target: the point, or on the part of what its name finds
    // that shows (inside its scroll view and window) the centre or the point 1 point inside
    // the middle of an edge (the centre, across a part 2 points wide or less), moved by the
    // offset. Throws UserActionError when nothing of that name is on screen, when it is
    // ambiguous, or when none of it shows.
    Point locate(const UserTarget& target);

    void click(const UserTarget& target, Click click = Click::left);
    // The left button goes down at the target (with `flags` held) and stays down until
    // release(); moves in between drag.
    void press(const UserTarget& target, platform::EventFlags flags = 0);
    // The pointer travels from where it is to the target; while the button is down each move
    // is a drag.
    void move(const UserTarget& target, Motion motion = {});
    // The button pressed by press() goes up where the pointer is.
    void release();
    // Presses at `from`, moves to `to` and lets go there; both ends are found first.
    void drag(const UserTarget& from, const UserTarget& to, Motion motion = {},
              platform::EventFlags flags = 0);
    // Turns the scroll wheel at the pointer, or at the target (the pointer moves there first,
    // as a drag while the button is down): a positive `distance` moves the content up by that
    // many points, showing what lies further down; the event carries it as a scrolling delta
    // of -distance, the platform's sign.
    void scroll(double distance);
    void scroll(const UserTarget& target, double distance);
    void typeKey(const Keyboard::Combination& key);
    // Chooses an item of the open menu (this application's, or the one an extra opened),
    // through the submenus the titles before it name.
    void chooseMenuItem(const std::vector<std::string>& path);
    // Clicks the button with that title on this application's alert.
    void answerAlert(std::string_view button);
    // Every visible window, front to back.
    std::string windowTranscript();

    // The open panel that is up answers that file (relative to the home folder unless
    // absolute), with its security scope granted; or it is cancelled.
    void chooseFile(const std::filesystem::path& file);
    void cancelOpenPanel();

    // What a person does outside the application. Opening it again from the Finder or the
    // Dock while it runs.
    void reopen();
    // Brings the running application of that name to the front (this application by its name).
    void activate(std::string_view name);
    // Allows this application the service in System Settings' privacy pane.
    void grant(PrivacyService service);
    // Switches this application's login item on in System Settings' Login Items, which only an
    // item waiting for approval needs.
    void approveLogin();
    // Types command-Q, as into the active application's main menu; this application is
    // activated first when it is not active, as clicking its window would.
    void quit();

  private:
    void requireOnDisplay(Point point);
    // A click, a press or a drag needs the button up.
    void requireButtonUp() const;
    // The pointer's travel to `to` in the motion's steps, each at its moment.
    void travel(Point to, Motion motion);
    // One move of the pointer: a drag while the button is down.
    void movePointer(Point to);
    // Lets time pass on the run loop until `deadline`, running what comes due.
    void waitUntil(TimePoint deadline);
    void chooseInOwnMenu(const std::vector<std::string>& path);
    void chooseInExtrasMenu(const std::vector<std::string>& path);
    void requireOpenPanel() const;
    // The process of the running application with that name.
    std::int32_t runningApplicationNamed(std::string_view name);
    void settle() { world_.loop().runUntilIdle(); }

    World& world_;
    WindowServer& server_;
    SimApplication& application_;
    SimOpenPanel& openPanel_;
    TargetLookup lookup_;
    // The modifier flags of the press whose button is down, if one is.
    std::optional<platform::EventFlags> pressed_;
};

}  // namespace quorvane::sim
