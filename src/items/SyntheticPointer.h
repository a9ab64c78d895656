#pragma once

// The synthetic pointer of one command-drag: posts the pointer's moves, the command-press, the
// drag and the drop from one private event source. Whatever way the drag ends (success, failure,
// cancellation or its task being destroyed), a button it pressed is released where it was
// pressed and a pointer it moved is put back where the user left it. Main thread.

#include <optional>

#include "base/Geometry.h"
#include "platform/InputEvents.h"

namespace quorvane {

class SyntheticPointer {
  public:
    // `home` is where the user's pointer is; `userFlags` the modifier flags the user's own
    // moves carry.
    SyntheticPointer(platform::InputEvents& input, platform::EventSource source, Point home,
                     platform::EventFlags userFlags);
    SyntheticPointer(const SyntheticPointer&) = delete;
    SyntheticPointer& operator=(const SyntheticPointer&) = delete;
    ~SyntheticPointer();

    // Each fails with `NativeMenuError::events` when its event cannot be made.
    void moveTo(Point point);
    void press(Point point);
    void drag(Point point);
    void drop(Point point);
    // Puts the pointer back.
    void restore();

  private:
    platform::Event make(platform::EventType type, Point point, platform::EventFlags flags);
    void post(platform::EventType type, Point point, platform::EventFlags flags);
    // A left-mouse-up with the command flag at the press point.
    void release();

    platform::InputEvents& input_;
    platform::EventSource source_;
    Point home_;
    platform::EventFlags userFlags_;
    bool moved_ = false;
    std::optional<Point> pressedAt_;
    std::optional<platform::Event> spareRelease_;
};

}  // namespace quorvane
