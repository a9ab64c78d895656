#pragma once

// The platform's system status bar: this application's status items, their buttons and the
// windows the system puts them in.
//
// Main thread only. Window frames are in window-system coordinates (bottom-left origin, as
// screens report them). A status item takes as much room in the menu bar as its window is wide;
// the system lays the bar out again after an item changes length or visibility.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "platform/ApplicationEvent.h"
#include "platform/Image.h"
#include "platform/InputEvents.h"

namespace quorvane::platform {

// Special lengths: as wide as the content, or as wide as the bar is thick.
inline constexpr double variableStatusItemLength = -1;
inline constexpr double squareStatusItemLength = -2;

// The identity of a view inside a status item window.
struct ViewRef {
    std::uint64_t identifier = 0;
    friend bool operator==(const ViewRef&, const ViewRef&) = default;
};

enum class LayoutAttribute : std::int32_t {
    left = 1,
    right = 2,
    top = 3,
    bottom = 4,
    leading = 5,
    trailing = 6,
    width = 7,
    height = 8,
    centerX = 9,
    centerY = 10,
};
enum class LayoutRelation : std::int32_t {
    lessThanOrEqual = -1,
    equal = 0,
    greaterThanOrEqual = 1
};
enum class LayoutOrientation : std::int32_t { horizontal = 0, vertical = 1 };

// firstItem.firstAttribute (relation) secondItem.secondAttribute × multiplier + constant.
struct LayoutConstraint {
    std::uint64_t identifier = 0;
    std::optional<ViewRef> firstItem;
    LayoutAttribute firstAttribute = LayoutAttribute::width;
    std::optional<ViewRef> secondItem;
    LayoutAttribute secondAttribute = LayoutAttribute::width;
    LayoutRelation relation = LayoutRelation::equal;
    double multiplier = 1;
    double constant = 0;
};

class StatusBarWindow {
  public:
    virtual ~StatusBarWindow() = default;

    virtual Rect frame() = 0;
    virtual std::optional<ViewRef> contentView() = 0;
    // The constraints that affect the view's layout along one orientation.
    virtual std::vector<LayoutConstraint> constraintsAffectingLayout(ViewRef view,
                                                                     LayoutOrientation) = 0;
    // Answers false when the window holds no such constraint.
    virtual bool setConstraintConstant(std::uint64_t constraint, double constant) = 0;

    // From the window's base coordinates to screen coordinates (both with a bottom-left origin).
    Point convertPointToScreen(Point point) {
        const Rect window = frame();
        return {window.x + point.x, window.y + point.y};
    }
    Rect convertRectToScreen(const Rect& rect) {
        const Rect window = frame();
        return rect.offsetBy(window.x, window.y);
    }
};

class StatusBarButton {
  public:
    using Action = std::function<void(StatusBarButton&)>;

    virtual ~StatusBarButton() = default;

    virtual void setImage(std::optional<Image> image) = 0;
    virtual std::optional<Image> image() const = 0;
    virtual void setToolTip(std::optional<std::string> text) = 0;
    virtual std::optional<std::string> toolTip() const = 0;
    virtual void setAccessibilityLabel(std::optional<std::string> text) = 0;
    virtual std::optional<std::string> accessibilityLabel() const = 0;
    virtual void setAccessibilityHelp(std::optional<std::string> text) = 0;
    virtual std::optional<std::string> accessibilityHelp() const = 0;
    virtual void setAccessibilityIdentifier(std::string identifier) = 0;
    virtual std::string accessibilityIdentifier() const = 0;
    // Whether assistive applications see the button as an element of its own.
    virtual void setAccessibilityElement(bool isElement) = 0;
    virtual bool isAccessibilityElement() const = 0;

    // The target action, sent when one of the events of `eventMask` (bits as eventMaskBit
    // gives them) ends a click on the button. The default mask is the left mouse up.
    virtual void setAction(Action action) = 0;
    virtual void sendActionOn(std::uint64_t eventMask) = 0;

    // None while the item is not shown in the menu bar.
    virtual std::shared_ptr<StatusBarWindow> window() = 0;
    virtual std::optional<ViewRef> superview() = 0;
    // In the button's own coordinates.
    virtual Rect bounds() = 0;

    // Buttons draw top-down: y grows downwards from the button's top edge.
    virtual bool isFlipped() const { return true; }
    // From the button's coordinates to its window's base coordinates. The system puts the button
    // at the origin of its window and makes it as tall as the window; a button placed otherwise
    // answers from its own geometry.
    virtual Point convertPointToWindow(Point point) {
        return isFlipped() ? Point{point.x, bounds().height - point.y} : point;
    }
    Rect convertRectToWindow(const Rect& rect) {
        const Point a = convertPointToWindow({rect.minX(), rect.minY()});
        const Point b = convertPointToWindow({rect.maxX(), rect.maxY()});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }
    // The button's rectangle in screen coordinates; none while it has no window.
    std::optional<Rect> screenFrame() {
        auto buttonWindow = window();
        if (!buttonWindow) {
            return std::nullopt;
        }
        return buttonWindow->convertRectToScreen(convertRectToWindow(bounds()));
    }
};

class StatusItem {
  public:
    virtual ~StatusItem() = default;

    virtual double length() const = 0;
    virtual void setLength(double length) = 0;
    // The name under which the system remembers the item's place.
    virtual std::string autosaveName() const = 0;
    virtual void setAutosaveName(std::string name) = 0;
    virtual bool isVisible() const = 0;
    virtual void setVisible(bool visible) = 0;
    // None once the item has been removed.
    virtual StatusBarButton* button() = 0;
};

class StatusBar {
  public:
    virtual ~StatusBar() = default;

    virtual std::shared_ptr<StatusItem> statusItem(double length) = 0;
    virtual void removeStatusItem(const std::shared_ptr<StatusItem>& item) = 0;
    // The height of a status item in points.
    virtual double thickness() = 0;
    // The event being handled, while a button's action runs.
    virtual std::optional<ApplicationEvent> currentEvent() = 0;
};

}  // namespace quorvane::platform
