#pragma once

// Views that hold other views: stacks that the platform lays out, scroll views with their clip
// view and document view, and visual-effect views (the translucent material of panels and
// popovers).
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/View.h"

namespace quorvane::platform {

// Space kept free inside a stack's edges.
struct Padding {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    static Padding all(double length) { return {length, length, length, length}; }
    friend bool operator==(const Padding&, const Padding&) = default;
};

// Arranges its arranged subviews and sizes them from their content and size constraints:
// - horizontal and vertical stacks place them one after the other, `spacing` apart; room left
//   over goes to views that may grow (a maximum beyond their ideal length), and views that may
//   shrink give way when room is short;
// - an overlay stack lays them over each other, each in the stack's whole area;
// - a grid puts them in rows of adaptive columns: as many columns as fit at `gridColumns`'
//   minimum width, each at most its maximum, rows `rowSpacing` apart.
// Alignment places a view across the stack's direction (leading is the left edge of a vertical
// stack and the top edge of a horizontal one; in an overlay stack it is the top-left corner).
// Stacks are flipped.
class StackView : public virtual View {
  public:
    enum class Orientation { horizontal, vertical, overlay, grid };
    enum class Alignment { leading, center, trailing, fill };

    struct GridColumns {
        double minimum = 0;
        double maximum = 0;
        friend bool operator==(const GridColumns&, const GridColumns&) = default;
    };

    virtual Orientation orientation() const = 0;
    virtual void setOrientation(Orientation orientation) = 0;
    virtual double spacing() const = 0;
    virtual void setSpacing(double spacing) = 0;
    virtual Alignment alignment() const = 0;
    virtual void setAlignment(Alignment alignment) = 0;
    virtual Padding padding() const = 0;
    virtual void setPadding(Padding padding) = 0;
    virtual GridColumns gridColumns() const = 0;
    virtual void setGridColumns(GridColumns columns) = 0;
    virtual double rowSpacing() const = 0;
    virtual void setRowSpacing(double spacing) = 0;

    virtual std::vector<std::shared_ptr<View>> arrangedSubviews() const = 0;
    virtual void addArrangedSubview(std::shared_ptr<View> view) = 0;
    virtual void setArrangedSubviews(std::vector<std::shared_ptr<View>> views) = 0;
};

// The view through which a scroll view shows its document view: its bounds origin is the scroll
// position in the document view's coordinates. Flipped when the document view is.
class ClipView : public virtual View {
  public:
    // The nearest bounds rectangle that keeps the document view covering the clip view.
    virtual Rect constrainBoundsRect(const Rect& proposed) const = 0;
    virtual void scrollToPoint(Point origin) = 0;
    // The document view's frame in the clip view's coordinates.
    virtual Rect documentRect() const = 0;
};

class ScrollView : public virtual View {
  public:
    enum class ScrollerStyle { legacy, overlay };

    // The platform lays a stack document view out at the clip view's width (and its own
    // height); a document view of another kind keeps the frame it is given.
    virtual std::shared_ptr<View> documentView() const = 0;
    virtual void setDocumentView(std::shared_ptr<View> view) = 0;
    virtual ClipView& contentView() = 0;
    virtual Size contentSize() const = 0;
    // The visible part of the document view, in its coordinates.
    virtual Rect documentVisibleRect() const = 0;
    // Brings the scrollers in line after the clip view was scrolled directly.
    virtual void reflectScrolledClipView(ClipView& clipView) = 0;

    virtual bool hasVerticalScroller() const = 0;
    virtual void setHasVerticalScroller(bool has) = 0;
    virtual bool hasHorizontalScroller() const = 0;
    virtual void setHasHorizontalScroller(bool has) = 0;
    virtual bool autohidesScrollers() const = 0;
    virtual void setAutohidesScrollers(bool autohides) = 0;
    virtual ScrollerStyle scrollerStyle() const = 0;
    virtual void setScrollerStyle(ScrollerStyle style) = 0;
    virtual bool drawsBackground() const = 0;
    virtual void setDrawsBackground(bool draws) = 0;
};

class VisualEffectView : public virtual View {
  public:
    enum class Material : std::int32_t {
        titlebar = 3,
        selection = 4,
        menu = 5,
        popover = 6,
        sidebar = 7,
        headerView = 10,
        sheet = 11,
        windowBackground = 12,
        hudWindow = 13,
        fullScreenUI = 15,
        toolTip = 17,
        contentBackground = 18,
        underWindowBackground = 21,
        underPageBackground = 22,
    };
    enum class BlendingMode : std::int32_t { behindWindow = 0, withinWindow = 1 };
    enum class State : std::int32_t { followsWindowActiveState = 0, active = 1, inactive = 2 };

    virtual Material material() const = 0;
    virtual void setMaterial(Material material) = 0;
    virtual BlendingMode blendingMode() const = 0;
    virtual void setBlendingMode(BlendingMode mode) = 0;
    virtual State state() const = 0;
    virtual void setState(State state) = 0;
};

}  // namespace quorvane::platform
