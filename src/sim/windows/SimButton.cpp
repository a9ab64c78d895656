/*
 * Measures a button and turns mouse events or direct calls into clicks. Setters whose value
 * affects the measured size store it and ask for a new layout, which comes back to measureContent.
 * Mouse events keep two flags, pressed_ for a press that began here and highlighted_ for the
 * pointer being inside during it; a release that counts as a click goes through performClick, the
 * same path as a click made by code.
 */
#include "sim/windows/SimButton.h"

#include <algorithm>

#include "sim/windows/TextMetrics.h"

namespace quorvane::sim {
namespace {

using platform::ButtonType;
using platform::ControlSize;
using platform::ImagePosition;

// The least height of a bordered button; taller content makes the button grow past it.
double controlHeight(ControlSize size) {
    switch (size) {
        case ControlSize::mini:
            return 16;
        case ControlSize::small:
            return 19;
        case ControlSize::large:
            return 28;
        case ControlSize::regular:
            return 22;
    }
    return 22;
}

double fontSize(ControlSize size) {
    switch (size) {
        case ControlSize::mini:
            return 9;
        case ControlSize::small:
            return 11;
        case ControlSize::regular:
        case ControlSize::large:
            return 13;
    }
    return 13;
}

constexpr double checkboxWidth = 14;
constexpr double imageGap = 4;

}  // namespace

SimButton::SimButton(std::string title) : title_(std::move(title)) {
    // The platform's buttons draw top-down.
    setFlipped(true);
    setAccessibilityElement(true);
}

void SimButton::setTitle(std::string title) {
    title_ = std::move(title);
    setNeedsLayout();
}

void SimButton::setImage(std::optional<platform::Image> image) {
    image_ = std::move(image);
    setNeedsLayout();
}

void SimButton::setImagePosition(platform::ImagePosition position) {
    imagePosition_ = position;
    setNeedsLayout();
}

void SimButton::setButtonType(platform::ButtonType type) {
    type_ = type;
    setNeedsLayout();
}

void SimButton::setBordered(bool bordered) {
    bordered_ = bordered;
    setNeedsLayout();
}

void SimButton::setControlSize(platform::ControlSize size) {
    controlSize_ = size;
    setNeedsLayout();
}

// Without a font of its own the button follows its control size, so changing the size changes the
// font too.
platform::Font SimButton::font() const {
    return font_.value_or(platform::Font::system(fontSize(controlSize_)));
}

void SimButton::setFont(platform::Font font) {
    font_ = font;
    setNeedsLayout();
}

bool SimButton::showsImage() const {
    return image_ && imagePosition_ != ImagePosition::noImage;
}

bool SimButton::showsTitle() const {
    return !title_.empty() && imagePosition_ != ImagePosition::imageOnly;
}

bool SimButton::isToggle() const {
    return type_ == ButtonType::checkbox || type_ == ButtonType::radio;
}

// A toggle counts only its box and title: a title 40 wide gives 14 + 4 + 40 = 58, and an image or
// border adds nothing. For the others, a 16 by 16 image beside a title 40 wide and 16 high gives
// 60 by 16; the regular border makes that 60 + 2 * 12 = 84 by max(22, 16 + 6) = 22.
Size SimButton::measureContent(double widthLimit) const {
    (void)widthLimit;
    const platform::Font textFont = font();
    const double textWidth = showsTitle() ? TextMetrics::width(title_, textFont) : 0;
    const double textHeight = showsTitle() ? TextMetrics::lineHeight(textFont) : 0;
    const Size image = showsImage() ? image_->size() : Size{};
    if (isToggle()) {
        return {checkboxWidth + (textWidth > 0 ? imageGap + textWidth : 0),
                std::max(16.0, textHeight)};
    }
    const bool stacked =
        imagePosition_ == ImagePosition::imageAbove || imagePosition_ == ImagePosition::imageBelow;
    // The gap separates an image from a title, so it is added only when both take up width.
    const bool both = textWidth > 0 && image.width > 0;
    Size content = stacked ? Size{std::max(textWidth, image.width),
                                  image.height + textHeight + (both ? imageGap : 0)}
                           : Size{image.width + textWidth + (both ? imageGap : 0),
                                  std::max(image.height, textHeight)};
    if (!bordered_) {
        return content;
    }
    const double padding = textWidth > 0 ? 12 : 6;
    return {content.width + 2 * padding, std::max(controlHeight(controlSize_), content.height + 6)};
}

void SimButton::performClick() {
    if (!enabled_) {
        return;
    }
    // The action may rebuild the tree this button is in.
    const auto keep = weak_from_this().lock();
    // A radio button stays on when clicked again. The other toggling types go from on to off, and
    // from any other state to on.
    if (type_ == ButtonType::radio) {
        state_ = platform::ControlState::on;
    } else if (type_ == ButtonType::checkbox || type_ == ButtonType::toggle ||
               type_ == ButtonType::onOff) {
        state_ = state_ == platform::ControlState::on ? platform::ControlState::off
                                                      : platform::ControlState::on;
    }
    // Runs a copy, so an action that replaces the button's action does not destroy the function
    // being executed.
    if (auto action = action_) {
        action(*this);
    }
}

// The event carries window coordinates; they are converted to the button's own before the test
// against its bounds.
bool SimButton::contains(const platform::ApplicationEvent& event) const {
    return bounds().contains(convertPointFrom(event.locationInWindow, nullptr));
}

void SimButton::mouseDown(const platform::ApplicationEvent& event) {
    pressed_ = enabled_ && event.type == platform::EventType::leftMouseDown;
    highlighted_ = pressed_;
}

// Dragging out of the button drops the highlight but not the press, so moving back in restores it
// and a release there still clicks.
void SimButton::mouseDragged(const platform::ApplicationEvent& event) {
    highlighted_ = pressed_ && contains(event);
}

void SimButton::mouseUp(const platform::ApplicationEvent& event) {
    const bool click =
        pressed_ && event.type == platform::EventType::leftMouseUp && contains(event);
    // Both flags are cleared before the click, because the action may look at the button or let go
    // of it; no member is touched after performClick returns.
    pressed_ = false;
    highlighted_ = false;
    if (click) {
        performClick();
    }
}

}  // namespace quorvane::sim
