#pragma once

// Plays a user script's actions on a desktop, on virtual time: the simulated user clicks,
// presses, moves, drags, scrolls, types and chooses (DesktopUser); `wait` moves virtual time
// on, running what comes due; `print` writes every display's transcript; `screenshot` writes
// one numbered PNG per display into the screenshot folder (made when missing):
// 001-display-1.png, 001-display-2.png, 002-display-1.png, ..., and `screenshot window` one of
// the key window alone (003-window.png), and says where each went.
//
// An action that names something not on screen (or a window screenshot without a key window)
// throws UserActionError and changes nothing; a picture that cannot be written throws
// std::runtime_error.
//
// Main thread only.

#include <filesystem>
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

    void perform(const ScriptAction& action);
    void printScreen();

  private:
    void takeScreenshot();
    void takeWindowScreenshot();
    // Makes the screenshot folder when it is missing.
    void makeFolder();
    // Writes a picture into it and says so.
    void write(const std::string& name, const std::string& png);

    TaskEnvironment& env_;
    Desktop& desktop_;
    std::ostream& out_;
    std::filesystem::path screenshots_;
    int screenshotCount_ = 0;
};

}  // namespace quorvane::sim
