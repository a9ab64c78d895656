#pragma once

// The live windows on a real X11 display: one per simulated display, placed and scaled as a
// LiveArrangement says, drawn from the simulator's pictures (scaled with cairo), over one
// connection. It hands back what the person does in any of them as LiveInput, pointer positions
// turned back into the displays' global points. Its wait sleeps on the connection until input
// comes, wake() is called, or a given time has passed, and nothing else wakes it.

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/Time.h"
#include "live/LiveArrangement.h"
#include "live/LiveInput.h"
#include "sim/windows/Bitmap.h"

namespace quorvane::live {

// No X display to open a window on; what() says which one and why.
class NoDisplayError : public std::runtime_error {
  public:
    explicit NoDisplayError(const std::string& what) : std::runtime_error(what) {}
};

// A simulated display to show: its global frame and the window's title.
struct LiveDisplay {
    Rect frame;
    std::string title;
};

class LiveWindows {
  public:
    // Throws NoDisplayError when DISPLAY is unset, the server cannot be reached or cannot show
    // the pictures' colours.
    explicit LiveWindows(const std::vector<LiveDisplay>& displays);
    ~LiveWindows();
    LiveWindows(const LiveWindows&) = delete;
    LiveWindows& operator=(const LiveWindows&) = delete;

    // Connects and disconnects: whether a window could open, before anything else is done.
    // Throws NoDisplayError.
    static void checkDisplay();

    const LiveArrangement& arrangement() const { return arrangement_; }
    std::size_t count() const { return arrangement_.windows.size(); }
    // Once a window is gone (destroyed from outside), nothing is drawn on any of them.
    bool isClosed() const { return closed_; }

    // Shows the picture (of the display's size) in the display's window and keeps it for
    // repainting; the picture the window shows already is not sent again.
    void show(std::size_t window, sim::Bitmap picture);
    // Returns once input is there, wake() was called, or `limit` has passed (wall time); with no
    // limit, only for the first two.
    void wait(std::optional<Duration> limit);
    // From any thread: ends the current or the next wait.
    void wake();
    // The next input already received, handling repaints and such on the way; none when the
    // connection holds no more.
    std::optional<LiveInput> nextInput();

  private:
    struct Connection;
    struct Window;

    std::optional<LiveInput> translate(const void* event);
    Window* windowOf(unsigned long id);

    LiveArrangement arrangement_;
    bool closed_ = false;
    std::unique_ptr<Connection> connection_;
};

}  // namespace quorvane::live
