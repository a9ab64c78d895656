#pragma once

// A real X11 window showing one simulated display: the display's size, scaled down when the
// real screen is smaller, drawn from the simulator's pictures (scaled with cairo). It hands back
// what the person does in it as LiveInput, pointer positions scaled back to the display's points.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/Time.h"
#include "live/LiveInput.h"
#include "sim/windows/Bitmap.h"

namespace quorvane::live {

// No X display to open a window on; what() says which one and why.
class NoDisplayError : public std::runtime_error {
  public:
    explicit NoDisplayError(const std::string& what) : std::runtime_error(what) {}
};

class LiveWindow {
  public:
    // `display`: the simulated display's global frame. Throws NoDisplayError when DISPLAY is
    // unset or the server cannot be reached.
    LiveWindow(const Rect& display, const std::string& title);
    ~LiveWindow();
    LiveWindow(const LiveWindow&) = delete;
    LiveWindow& operator=(const LiveWindow&) = delete;

    // Points of the display per pixel of the window: 1, or less when scaled down to fit.
    double scale() const { return scale_; }
    bool isClosed() const { return closed_; }

    // Shows the picture (of the display's size) and keeps it for repainting.
    void show(sim::Bitmap picture);
    // Returns once input is there or `limit` has passed (wall time).
    void waitForInput(Duration limit);
    // The next input already received, handling repaints and such on the way; none when the
    // connection holds no more.
    std::optional<LiveInput> nextInput();

  private:
    struct Connection;

    void paint();
    // The picture at the window's size.
    void scaleInto(std::vector<std::uint32_t>& pixels);
    std::optional<LiveInput> translate(const void* event);
    Point toDisplay(int x, int y) const;

    Rect display_;
    double scale_ = 1;
    bool closed_ = false;
    std::unique_ptr<Connection> connection_;
    std::optional<sim::Bitmap> picture_;
};

}  // namespace quorvane::live
