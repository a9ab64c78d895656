#pragma once

// Plays a user script's actions on a desktop, on virtual time: the simulated user clicks,
// presses, moves, drags, scrolls, types and chooses (DesktopUser); `wait` moves virtual time
// on, running what comes due; `print` writes every display's transcript; `screenshot` writes
// one numbered PNG per display into the screenshot folder (made when missing):
// 001-display-1.png, 001-display-2.png, 002-display-1.png, ..., and `screenshot window` one of
// the key window alone (003-window.png), and says where each went.
//
// `check-updates` brings the software-update service's scheduled check forward and waits for
// its answer; `install-update` and `dismiss-update` answer the service's prompt, which `print`
// shows after the displays.
//
// `crash` and `positions` act on the process, not the desktop: they call the hooks the program
// that plays the script sets (without one the action cannot be done here). The screenshot
// numbers go on across the processes of one run when the program says where they stood.
//
// An action that names something not on screen (or a window screenshot without a key window,
// or a process action without its hook) throws UserActionError and changes nothing; a picture
// that cannot be written throws std::runtime_error.
//
// Main thread only.

#include <filesystem>
#include <functional>
#include <ostream>

#include "base/TaskEnvironment.h"
#include "sim/Desktop.h"
#include "sim/script/ScriptAction.h"

namespace quorvane::sim {

class ScriptPlayer {
  public:
    ScriptPlayer(TaskEnvironment& env, Desktop& desktop, std::ostream& out,
                 std::filesystem::path screenshots)
        : env_(env), desktop_(desktop), out_(out), screenshots_(std::move(screenshots)) {}

    // What the process around the desktop does for `crash` (ends this process abruptly, to go
    // on in a new one) and `positions` (writes the position table as the program's command
    // prints it).
    struct Hooks {
        std::function<void()> crash;
        std::function<void(std::ostream&)> positions;
    };

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    void perform(const ScriptAction& action);
    void printScreen();
    // How many numbered screenshots were taken so far; the next one is numbered after `count`.
    int screenshotCount() const { return screenshotCount_; }
    void continueNumberingAfter(int count) { screenshotCount_ = count; }

  private:
    void takeScreenshot();
    void takeWindowScreenshot();
    void checkUpdates();
    void crash();
    void printPositions();
    // Makes the screenshot folder when it is missing.
    void makeFolder();
    // Writes a picture into it and says so.
    void write(const std::string& name, const std::string& png);

    TaskEnvironment& env_;
    Desktop& desktop_;
    std::ostream& out_;
    std::filesystem::path screenshots_;
    int screenshotCount_ = 0;
    Hooks hooks_;
};

}  // namespace quorvane::sim
