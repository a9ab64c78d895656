#pragma once

// A popover: a small window with an arrow, anchored to a rectangle of a view, that shows a
// content view. Transient popovers close when the user clicks outside them.
//
// Main thread only.

#include <memory>
#include <optional>

#include "base/Geometry.h"
#include "platform/View.h"

namespace quorvane::platform {

// An edge of a rectangle in a view's coordinates (maxY is the top of an unflipped view and the
// bottom of a flipped one).
enum class RectEdge { minX = 0, minY = 1, maxX = 2, maxY = 3 };

class Popover;

class PopoverDelegate {
  public:
    virtual ~PopoverDelegate() = default;
    virtual void popoverDidClose(Popover& popover) { (void)popover; }
};

class Popover {
  public:
    enum class Behavior { applicationDefined = 0, transient = 1, semitransient = 2 };

    virtual ~Popover() = default;

    virtual std::shared_ptr<View> contentView() const = 0;
    virtual void setContentView(std::shared_ptr<View> view) = 0;
    // The content's size; none lets the platform fit the content view.
    virtual std::optional<Size> contentSize() const = 0;
    virtual void setContentSize(std::optional<Size> size) = 0;
    virtual Behavior behavior() const = 0;
    virtual void setBehavior(Behavior behavior) = 0;
    virtual void setDelegate(std::weak_ptr<PopoverDelegate> delegate) = 0;

    // Shows the popover next to `edge` of `rect` (in `view`'s coordinates), or on the opposite
    // side when the screen has no room there. `view` must be in a window.
    virtual void show(const Rect& rect, View& view, RectEdge edge) = 0;
    virtual void close() = 0;
    virtual bool isShown() const = 0;
};

}  // namespace quorvane::platform
