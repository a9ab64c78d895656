#pragma once

// The platform's views: a tree of rectangles inside a window, each drawing something and
// answering clicks. The system builds trees from the node kinds of Controls.h, Containers.h,
// DrawnLayer.h and plain views, and rebuilds them from its state when that changes; the platform
// lays out what stacks arrange, reports laid-out frames back, hit-tests clicks and draws.
//
// Coordinates: a view's frame is in its superview's coordinate system, its bounds are its own.
// A flipped view's y grows downwards from its top edge; any other view's y grows upwards from its
// bottom edge. Window base coordinates have their origin at the window's bottom-left corner.
//
// Main thread only. A superview holds its subviews; a view knows its superview and window
// without holding them.

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "platform/ApplicationEvent.h"
#include "platform/Image.h"

namespace quorvane::platform {

class ScrollView;
class View;
class Window;

// A length that grows as far as there is room.
inline constexpr double unlimited = std::numeric_limits<double>::infinity();

// How large a view wants to be where the platform lays it out (in a stack): at least `min`,
// preferably `ideal`, at most `max` (`unlimited` to fill the room). Unset values come from the
// view's content.
struct SizeConstraints {
    std::optional<double> minWidth{};
    std::optional<double> idealWidth{};
    std::optional<double> maxWidth{};
    std::optional<double> minHeight{};
    std::optional<double> idealHeight{};
    std::optional<double> maxHeight{};

    // Exactly this size.
    static SizeConstraints fixed(double width, double height) {
        return {width, width, width, height, height, height};
    }
    // As wide as the room allows.
    static SizeConstraints fullWidth() { return {.maxWidth = unlimited}; }

    friend bool operator==(const SizeConstraints&, const SizeConstraints&) = default;
};

// What the view's layer draws behind its content.
struct LayerStyle {
    std::optional<Color> backgroundColor{};
    double cornerRadius = 0;
    // Subviews are clipped to the rounded bounds.
    bool masksToBounds = false;
    std::optional<Color> borderColor{};
    double borderWidth = 0;
    // Lengths of the border's dashes and gaps in turn; empty for a solid border.
    std::vector<double> borderDash{};

    friend bool operator==(const LayerStyle&, const LayerStyle&) = default;
};

// The behaviour of a custom view. Every operation has the plain view's behaviour by default;
// `base` is the plain view's own handling, which an override may call where it wants it.
class ViewEventHandler {
  public:
    using HitTestBase = std::function<View*(Point)>;
    using Base = std::function<void()>;

    virtual ~ViewEventHandler() = default;

    // The view that takes a click at `point` (in the superview's coordinates), or none to let it
    // reach the views below.
    virtual View* hitTest(View& view, Point point, const HitTestBase& base) {
        (void)view;
        return base(point);
    }
    virtual void mouseDown(View& view, const ApplicationEvent& event) {
        (void)view;
        (void)event;
    }
    virtual void mouseDragged(View& view, const ApplicationEvent& event) {
        (void)view;
        (void)event;
    }
    virtual void mouseUp(View& view, const ApplicationEvent& event) {
        (void)view;
        (void)event;
    }
    // The base scrolls the enclosing scroll view.
    virtual void scrollWheel(View& view, const ApplicationEvent& event, const Base& base) {
        (void)view;
        (void)event;
        base();
    }
    // Before the view joins a window or leaves one (`newWindow` none).
    virtual void viewWillMoveToWindow(View& view, Window* newWindow) {
        (void)view;
        (void)newWindow;
    }
};

class View {
  public:
    // Given the view's frame in the reporting space, after a layout pass that changed it.
    using FrameReport = std::function<void(const Rect& frameInSpace)>;

    virtual ~View() = default;

    // The tree.
    virtual std::vector<std::shared_ptr<View>> subviews() const = 0;
    virtual void addSubview(std::shared_ptr<View> view) = 0;
    // Replaces every subview (an empty list removes them all).
    virtual void setSubviews(std::vector<std::shared_ptr<View>> views) = 0;
    virtual void removeFromSuperview() = 0;
    virtual View* superview() const = 0;
    virtual Window* window() const = 0;
    virtual ScrollView* enclosingScrollView() const = 0;

    // Geometry.
    virtual Rect frame() const = 0;
    virtual void setFrame(const Rect& frame) = 0;
    virtual Rect bounds() const = 0;
    virtual bool isFlipped() const = 0;
    virtual void setFlipped(bool flipped) = 0;
    // The part of the bounds not clipped away by a scroll view or by the window.
    virtual Rect visibleRect() const = 0;
    virtual bool isHidden() const = 0;
    virtual void setHidden(bool hidden) = 0;
    virtual SizeConstraints sizeConstraints() const = 0;
    virtual void setSizeConstraints(const SizeConstraints& constraints) = 0;
    // The size the view asks for from its content and constraints when nothing limits it
    // (a label: its text on the lines it needs), whether or not it is in a window.
    virtual Size fittingSize() const = 0;
    virtual LayerStyle layerStyle() const = 0;
    virtual void setLayerStyle(const LayerStyle& style) = 0;

    // Conversions to and from another view of the same window; none stands for the window's
    // base coordinates.
    virtual Point convertPointTo(Point point, const View* view) const = 0;
    virtual Point convertPointFrom(Point point, const View* view) const = 0;
    virtual Rect convertRectTo(const Rect& rect, const View* view) const = 0;
    virtual Rect convertRectFrom(const Rect& rect, const View* view) const = 0;

    // Lays out the subtree now if anything in it changed since the last layout pass. The
    // platform also does so by itself before the window is drawn or clicked.
    virtual void layoutSubtreeIfNeeded() = 0;
    // After every layout pass that changes this view's frame in `space` (an ancestor), the
    // platform calls `report` on the main loop; the first pass always reports. None stops it.
    virtual void setFrameReport(std::weak_ptr<View> space, FrameReport report) = 0;

    // Clicks reach the view and its subviews; otherwise they fall through to what lies below.
    virtual bool allowsHitTesting() const = 0;
    virtual void setAllowsHitTesting(bool allows) = 0;
    virtual void setEventHandler(std::weak_ptr<ViewEventHandler> handler) = 0;

    // Accessibility and help.
    virtual std::string accessibilityIdentifier() const = 0;
    virtual void setAccessibilityIdentifier(std::string identifier) = 0;
    virtual std::optional<std::string> accessibilityLabel() const = 0;
    virtual void setAccessibilityLabel(std::optional<std::string> label) = 0;
    virtual std::optional<std::string> accessibilityHelp() const = 0;
    virtual void setAccessibilityHelp(std::optional<std::string> help) = 0;
    // Whether assistive applications see the view as an element of its own.
    virtual bool isAccessibilityElement() const = 0;
    virtual void setAccessibilityElement(bool isElement) = 0;
    virtual std::optional<std::string> toolTip() const = 0;
    virtual void setToolTip(std::optional<std::string> toolTip) = 0;
};

}  // namespace quorvane::platform
