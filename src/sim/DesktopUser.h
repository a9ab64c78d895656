#pragma once

// The simulated user, for tests and scripts: finds what the screen shows (this application's
// views and windows by accessibility identifier, status items by identifier, title, autosave
// name or label) and acts on it the way a person does, through the desktop's real input: the
// pointer moves there, the button goes down and up at the centre, and hit testing decides who
// gets the click.
//
// Every action checks first that what it names is on screen, and throws UserActionError (its
// text names what is missing) before it touches anything. Between its events the user lets
// the main loop run what they caused; virtual time does not move.
//
// Main thread only.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/Geometry.h"
#include "sim/input/Keyboard.h"
#include "sim/windows/SimView.h"
#include "sim/windows/WindowServer.h"
#include "sim/world/World.h"

namespace quorvane::sim {

class UserActionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class DesktopUser {
  public:
    enum class Click { left, right, command };

    DesktopUser(World& world, WindowServer& server) : world_(world), server_(server) {}

    // This application's on-screen view with that accessibility identifier, laid out.
    SimView* findView(std::string_view identifier) { return server_.findView(identifier); }
    // The global frame (top-left origin) of such a view, else of the status item on screen
    // with that identifier, title or autosave name, else of this application's window with
    // that accessibility identifier, else of the status item with that label (as the menu
    // bar's text shows it, line breaks as spaces), else of this application's view with that
    // accessibility label; none when nothing of that name is on screen.
    std::optional<Rect> frameOf(std::string_view name);
    // The centre of what frameOf() finds.
    Point locate(std::string_view name);

    void click(Point point, Click click = Click::left);
    void click(std::string_view name, Click click = Click::left);
    // Presses at `from`, moves to `to` in `steps` equal steps, and lets go there.
    void drag(Point from, Point to, int steps = 8, platform::EventFlags flags = 0);
    void typeKey(const Keyboard::Combination& key);
    // Chooses an item of the open menu (this application's, or the one an extra opened),
    // through the submenus the titles before it name.
    void chooseMenuItem(const std::vector<std::string>& path);
    // Clicks the button with that title on this application's alert.
    void answerAlert(std::string_view button);
    // Every visible window, front to back.
    std::string windowTranscript();

  private:
    void requireOnDisplay(Point point);
    void chooseInOwnMenu(const std::vector<std::string>& path);
    void chooseInExtrasMenu(const std::vector<std::string>& path);
    void settle() { world_.loop().runUntilIdle(); }

    World& world_;
    WindowServer& server_;
};

}  // namespace quorvane::sim
