#pragma once

// A person at the simulated desktop through its live windows: what they do in them goes to the
// desktop as the real mouse and keyboard, virtual time follows wall time, and the windows are
// drawn again whenever the screen's picture changes (its transcript, when that changes, is
// printed for whoever watches standard output). Between changes it sleeps until the person acts,
// work is posted to the loop, or the loop's next timer is due, and wakes for nothing else. It runs
// until the application has terminated; closing a window quits the application as command-Q does.
// Main thread only.

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "base/TaskEnvironment.h"
#include "live/LiveInput.h"
#include "live/LiveWindows.h"
#include "sim/Desktop.h"

namespace quorvane::live {

class LiveSession {
  public:
    LiveSession(TaskEnvironment& env, sim::Desktop& desktop, LiveWindows& windows,
                std::ostream& out, std::ostream& errors)
        : env_(env), desktop_(desktop), windows_(windows), out_(out), errors_(errors) {}

    void run();

  private:
    // Draws the screen where its picture changed, and prints its transcript when that did.
    void refresh();
    // Sleeps until something can happen, then moves virtual time on by the wall time slept.
    void waitForEvents(std::chrono::steady_clock::time_point& last);
    // Answers whether the input asks to end the session.
    bool apply(const LiveInput& input);
    void applyPointer(const LiveInput& input);
    void applyKey(const LiveInput& input);
    // As command-Q: the application may first finish what it is doing.
    void quit();

    TaskEnvironment& env_;
    sim::Desktop& desktop_;
    LiveWindows& windows_;
    std::ostream& out_;
    std::ostream& errors_;
    std::string shown_;
    // The button held down since its press, which a move then drags.
    std::optional<platform::MouseButton> held_;
};

}  // namespace quorvane::live
