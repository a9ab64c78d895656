/*
 * Each pass of the session runs the loop's pending work, draws, sleeps, advances virtual time and
 * then feeds the queued input to the desktop. Input handlers only change the desktop; what they
 * cause is run and drawn on the next pass. The held button links presses, moves and releases
 * across events.
 */
#include "live/LiveSession.h"

#include <algorithm>
#include <exception>

#include "base/RunLoop.h"
#include "sim/input/Keyboard.h"

namespace quorvane::live {
namespace {

// While the session runs, work posted to the loop from other threads ends the windows' wait.
class WakeUpOnPost {
  public:
    // The callback refers to the windows, so the destructor removes it when run returns by either
    // path. A copy would remove it early, hence no copying.
    WakeUpOnPost(RunLoop& loop, LiveWindows& windows) : loop_(loop) {
        loop_.setWakeUp([&windows] { windows.wake(); });
    }
    ~WakeUpOnPost() { loop_.setWakeUp({}); }
    WakeUpOnPost(const WakeUpOnPost&) = delete;
    WakeUpOnPost& operator=(const WakeUpOnPost&) = delete;

  private:
    RunLoop& loop_;
};

}  // namespace

void LiveSession::run() {
    sim::SimApplication& application = desktop_.windowSystem().application();
    const WakeUpOnPost wakeUp(env_.loop(), windows_);
    auto last = std::chrono::steady_clock::now();
    while (!application.isTerminated()) {
        // Running the work first lets the picture include its results, and the delay asked for
        // afterwards takes in timers it has set.
        env_.runUntilIdle();
        refresh();
        waitForEvents(last);
        while (const auto input = windows_.nextInput()) {
            if (apply(*input)) {
                quit();
                return;
            }
        }
    }
}

void LiveSession::waitForEvents(std::chrono::steady_clock::time_point& last) {
    windows_.wait(env_.nextEventDelay());
    const auto now = std::chrono::steady_clock::now();
    // Measured from the previous wake, so time spent on work and drawing counts as well as the
    // sleep.
    env_.fastForwardBy(std::chrono::duration_cast<Duration>(now - last));
    last = now;
}

void LiveSession::refresh() {
    if (windows_.isClosed()) {
        return;
    }
    // Drawn after every wake, since not all that is drawn is in the transcript (a dragged
    // tile's image, the insertion line); the windows send only pictures that changed.
    sim::DesktopScreen& screen = desktop_.screen();
    // The counts may differ; only displays that have a window are drawn.
    const std::size_t displays = std::min(screen.displayCount(), windows_.count());
    for (std::size_t display = 0; display < displays; ++display) {
        windows_.show(display, screen.picture(display));
    }
    std::string transcript = screen.transcript();
    if (transcript != shown_) {
        shown_ = std::move(transcript);
        out_ << shown_ << std::flush;
    }
}

bool LiveSession::apply(const LiveInput& input) {
    if (input.kind == LiveInput::Kind::close) {
        return true;
    }
    try {
        if (input.kind == LiveInput::Kind::key) {
            applyKey(input);
        } else {
            applyPointer(input);
        }
    } catch (const std::exception& error) {
        // One event the desktop cannot take does not end the session.
        errors_ << "quorvane: " << error.what() << "\n";
    }
    return false;
}

void LiveSession::applyPointer(const LiveInput& input) {
    sim::World& world = desktop_.world();
    switch (input.kind) {
        case LiveInput::Kind::move:
            if (held_) {
                world.mouseDragged(input.point, input.flags, *held_);
            } else {
                world.movePointer(input.point);
            }
            break;
        case LiveInput::Kind::press:
            // One button at a time: with left held, a right press is dropped, and so is its
            // release, which does not match the held button.
            if (!held_) {
                // Recorded before the call, so that if it throws, the matching release still goes
                // through.
                held_ = input.button;
                world.mouseDown(input.point, input.flags, input.button);
            }
            break;
        case LiveInput::Kind::release:
            if (held_ == input.button) {
                held_.reset();
                world.mouseUp(input.point, input.flags, input.button);
            }
            break;
        case LiveInput::Kind::scroll:
            // The scroll call carries no position, so the pointer has to be at the input's point
            // first.
            if (world.pointer() != input.point) {
                world.movePointer(input.point);
            }
            world.scrollWheel(input.scroll);
            break;
        case LiveInput::Kind::key:
        case LiveInput::Kind::close:
            break;
    }
}

void LiveSession::applyKey(const LiveInput& input) {
    // A key text that gives no combination is dropped without a message.
    if (const auto combination = sim::Keyboard::combination(input.key)) {
        desktop_.world().typeKey(combination->key, combination->flags);
    }
}

void LiveSession::quit() {
    sim::SimApplication& application = desktop_.windowSystem().application();
    // The request comes first, then the wait for its answer; run returns straight afterwards and
    // gives the application no further passes.
    application.terminate();
    application.awaitTerminationReply(env_);
}

}  // namespace quorvane::live
