#pragma once

// The platform's controls: buttons (push buttons, image buttons, toggles), labels, image views
// and progress indicators. Raw values are the platform's own, so that a value the system sets
// as a number (a bezel style of 11) means the same here.
//
// Main thread only. A button's action runs on the main thread after a click on it (press and
// release inside it) or when its key equivalent is typed in its window.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/Image.h"
#include "platform/View.h"

namespace quorvane::platform {

enum class ControlState : std::int32_t { mixed = -1, off = 0, on = 1 };

enum class ControlSize { regular, small, mini, large };

enum class BezelStyle : std::int32_t {
    push = 1,
    flexiblePush = 2,
    disclosure = 5,
    shadowlessSquare = 6,
    circular = 7,
    texturedSquare = 8,
    helpButton = 9,
    smallSquare = 10,
    toolbar = 11,
    accessoryBarAction = 12,
    accessoryBar = 13,
    pushDisclosure = 14,
    badge = 15,
};

// What a click does to the button's state. A toggle is a checkbox: each click flips its state
// before the action runs.
enum class ButtonType : std::int32_t {
    momentaryPushIn = 7,
    toggle = 2,
    checkbox = 3,
    radio = 4,
    onOff = 6,
};

enum class ImagePosition : std::int32_t {
    noImage = 0,
    imageOnly = 1,
    imageLeft = 2,
    imageRight = 3,
    imageBelow = 4,
    imageAbove = 5,
    imageOverlaps = 6,
    imageLeading = 7,
    imageTrailing = 8,
};

enum class ImageScaling : std::int32_t {
    proportionallyDown = 0,
    axesIndependently = 1,
    none = 2,
    proportionallyUpOrDown = 3,
};

enum class TextAlignment : std::int32_t {
    left = 0,
    center = 1,
    right = 2,
    justified = 3,
    natural = 4
};

enum class LineBreakMode : std::int32_t {
    wordWrapping = 0,
    charWrapping = 1,
    clipping = 2,
    truncatingHead = 3,
    truncatingTail = 4,
    truncatingMiddle = 5,
};

class Button : public virtual View {
  public:
    using Action = std::function<void(Button& sender)>;

    virtual std::string title() const = 0;
    virtual void setTitle(std::string title) = 0;
    virtual std::optional<Image> image() const = 0;
    virtual void setImage(std::optional<Image> image) = 0;
    virtual ImagePosition imagePosition() const = 0;
    virtual void setImagePosition(ImagePosition position) = 0;
    virtual ImageScaling imageScaling() const = 0;
    virtual void setImageScaling(ImageScaling scaling) = 0;
    virtual ButtonType buttonType() const = 0;
    virtual void setButtonType(ButtonType type) = 0;
    virtual BezelStyle bezelStyle() const = 0;
    virtual void setBezelStyle(BezelStyle style) = 0;
    virtual bool isBordered() const = 0;
    virtual void setBordered(bool bordered) = 0;
    virtual ControlSize controlSize() const = 0;
    virtual void setControlSize(ControlSize size) = 0;
    virtual Font font() const = 0;
    virtual void setFont(Font font) = 0;
    // The colour of a borderless button's title and template image (a link is the accent).
    virtual std::optional<Color> contentTintColor() const = 0;
    virtual void setContentTintColor(std::optional<Color> color) = 0;
    // A bezel filled with this colour (a prominent button is filled with the accent).
    virtual std::optional<Color> bezelColor() const = 0;
    virtual void setBezelColor(std::optional<Color> color) = 0;
    virtual std::int64_t tag() const = 0;
    virtual void setTag(std::int64_t tag) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual ControlState state() const = 0;
    virtual void setState(ControlState state) = 0;
    // "\r" makes the button the window's default button (Return); "\x1b" answers Escape.
    virtual std::string keyEquivalent() const = 0;
    virtual void setKeyEquivalent(std::string key) = 0;
    virtual void setAction(Action action) = 0;
    // Clicks the button as the user would: nothing when it is disabled.
    virtual void performClick() = 0;
};

// Text that the user reads (and may select), on one line or wrapped.
class Label : public virtual View {
  public:
    virtual std::string text() const = 0;
    virtual void setText(std::string text) = 0;
    // A symbol shown before the text (a label with an icon).
    virtual std::optional<Image> image() const = 0;
    virtual void setImage(std::optional<Image> image) = 0;
    virtual Font font() const = 0;
    virtual void setFont(Font font) = 0;
    virtual Color textColor() const = 0;
    virtual void setTextColor(Color color) = 0;
    virtual TextAlignment alignment() const = 0;
    virtual void setAlignment(TextAlignment alignment) = 0;
    virtual LineBreakMode lineBreakMode() const = 0;
    virtual void setLineBreakMode(LineBreakMode mode) = 0;
    // 0 for as many lines as the text needs.
    virtual int maximumNumberOfLines() const = 0;
    virtual void setMaximumNumberOfLines(int lines) = 0;
    virtual bool isSelectable() const = 0;
    virtual void setSelectable(bool selectable) = 0;
};

class ImageView : public virtual View {
  public:
    virtual std::optional<Image> image() const = 0;
    virtual void setImage(std::optional<Image> image) = 0;
    virtual ImageScaling imageScaling() const = 0;
    virtual void setImageScaling(ImageScaling scaling) = 0;
    // The tint of a template image.
    virtual std::optional<Color> contentTintColor() const = 0;
    virtual void setContentTintColor(std::optional<Color> color) = 0;
};

class ProgressIndicator : public virtual View {
  public:
    enum class Style { bar, spinning };

    virtual Style style() const = 0;
    virtual void setStyle(Style style) = 0;
    virtual ControlSize controlSize() const = 0;
    virtual void setControlSize(ControlSize size) = 0;
    virtual bool isIndeterminate() const = 0;
    virtual void setIndeterminate(bool indeterminate) = 0;
    virtual double doubleValue() const = 0;
    virtual void setDoubleValue(double value) = 0;
    virtual double minValue() const = 0;
    virtual void setMinValue(double value) = 0;
    virtual double maxValue() const = 0;
    virtual void setMaxValue(double value) = 0;
    virtual bool isAnimating() const = 0;
    virtual void startAnimation() = 0;
    virtual void stopAnimation() = 0;
};

}  // namespace quorvane::platform
