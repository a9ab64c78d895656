#pragma once

// A person at the simulated desktop through a live window: what they do in the window goes to
// the desktop as the real mouse and keyboard, virtual time follows wall time, and the window is
// drawn again whenever the screen's transcript changes (which is also printed, for whoever
// watches standard output). It runs until the application has terminated; closing the window
// quits the application as command-Q does. Main thread only.

#include <ostream>
#include <string>

#include "base/TaskEnvironment.h"
#include "live/LiveInput.h"
#include "live/LiveWindow.h"
#include "sim/Desktop.h"

namespace quorvane::live {

class LiveSession {
  public:
    LiveSession(TaskEnvironment& env, sim::Desktop& desktop, LiveWindow& window, std::ostream& out,
                std::ostream& errors)
        : env_(env), desktop_(desktop), window_(window), out_(out), errors_(errors) {}

    void run();

  private:
    // Draws and prints the screen when it is not what was last shown.
    void refresh();
    // Answers whether the input asks to end the session.
    bool apply(const LiveInput& input);
    void applyPointer(const LiveInput& input);
    void applyKey(const LiveInput& input);
    // As command-Q: the application may first finish what it is doing.
    void quit();

    TaskEnvironment& env_;
    sim::Desktop& desktop_;
    LiveWindow& window_;
    std::ostream& out_;
    std::ostream& errors_;
    std::string shown_;
    // The button held down since its press, which a move then drags.
    std::optional<platform::MouseButton> held_;
};

}  // namespace quorvane::live
