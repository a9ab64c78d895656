/*
 * Declares a view that is also the platform's button, holding the values that decide its look, its
 * size and its response to clicks. Setters defined in the class only store a value, while those
 * defined elsewhere also request a layout because their value enters the measured size. Mouse
 * handlers track a press and end in performClick, which updates the state and then runs the
 * action.
 */
#pragma once

// A button of the simulated platform: push buttons, image buttons and toggles. A click is a
// press and a release inside the button; a toggle flips its state before the action runs.

#include "platform/Controls.h"
#include "sim/windows/SimView.h"

namespace quorvane::sim {

class SimButton final : public SimView, public platform::Button {
  public:
    // Takes the title only; the other settings start at the defaults given with the fields, which
    // make a bordered push button of regular size.
    explicit SimButton(std::string title);

    ViewKind kind() const override { return ViewKind::button; }

    std::string title() const override { return title_; }
    void setTitle(std::string title) override;
    std::optional<platform::Image> image() const override { return image_; }
    void setImage(std::optional<platform::Image> image) override;
    platform::ImagePosition imagePosition() const override { return imagePosition_; }
    void setImagePosition(platform::ImagePosition position) override;
    platform::ImageScaling imageScaling() const override { return imageScaling_; }
    // Stored without a new layout, since measureContent uses the image's own size whatever the
    // scaling.
    void setImageScaling(platform::ImageScaling scaling) override { imageScaling_ = scaling; }
    platform::ButtonType buttonType() const override { return type_; }
    void setButtonType(platform::ButtonType type) override;
    platform::BezelStyle bezelStyle() const override { return bezel_; }
    void setBezelStyle(platform::BezelStyle style) override { bezel_ = style; }
    bool isBordered() const override { return bordered_; }
    void setBordered(bool bordered) override;
    platform::ControlSize controlSize() const override { return controlSize_; }
    void setControlSize(platform::ControlSize size) override;
    platform::Font font() const override;
    void setFont(platform::Font font) override;
    std::optional<platform::Color> contentTintColor() const override { return tint_; }
    void setContentTintColor(std::optional<platform::Color> color) override { tint_ = color; }
    std::optional<platform::Color> bezelColor() const override { return bezelColor_; }
    void setBezelColor(std::optional<platform::Color> color) override { bezelColor_ = color; }
    std::int64_t tag() const override { return tag_; }
    void setTag(std::int64_t tag) override { tag_ = tag; }
    bool isEnabled() const override { return enabled_; }
    // Also affects a press in progress: if the button is disabled before the release, performClick
    // ignores the click.
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    platform::ControlState state() const override { return state_; }
    // Sets the state alone; the action runs only from performClick.
    void setState(platform::ControlState state) override { state_ = state; }
    std::string keyEquivalent() const override { return keyEquivalent_; }
    void setKeyEquivalent(std::string key) override { keyEquivalent_ = std::move(key); }
    void setAction(Action action) override { action_ = std::move(action); }
    // Does nothing on a disabled button. The state changes before the action runs, so the action
    // reads the new state.
    void performClick() override;

    // What the platform draws.
    bool isHighlighted() const { return highlighted_; }
    // True only if there is an image and the position is not noImage.
    bool showsImage() const;
    // An empty title never shows, and imageOnly hides one that is set.
    bool showsTitle() const;
    // Covers checkbox and radio, the types measured with a box beside the title. The types toggle
    // and onOff also flip their state on a click but are measured like push buttons.
    bool isToggle() const;
    // The window's default button answers Return and is drawn filled.
    bool isDefaultButton() const { return keyEquivalent_ == "\r"; }

    bool handlesMouse() const override { return true; }
    void mouseDown(const platform::ApplicationEvent& event) override;
    void mouseDragged(const platform::ApplicationEvent& event) override;
    void mouseUp(const platform::ApplicationEvent& event) override;

  protected:
    // The limit is not used: a title is measured on one line and does not wrap to fit.
    Size measureContent(double widthLimit) const override;

  private:
    bool contains(const platform::ApplicationEvent& event) const;

    std::string title_;
    std::optional<platform::Image> image_;
    // Above and below stack the image and title, so their heights add up; otherwise they sit side
    // by side and their widths do.
    platform::ImagePosition imagePosition_ = platform::ImagePosition::imageLeading;
    platform::ImageScaling imageScaling_ = platform::ImageScaling::proportionallyDown;
    platform::ButtonType type_ = platform::ButtonType::momentaryPushIn;
    platform::BezelStyle bezel_ = platform::BezelStyle::push;
    bool bordered_ = true;
    platform::ControlSize controlSize_ = platform::ControlSize::regular;
    // Empty until setFont is called; font() then derives the font from the control size.
    std::optional<platform::Font> font_;
    std::optional<platform::Color> tint_;
    std::optional<platform::Color> bezelColor_;
    std::int64_t tag_ = 0;
    bool enabled_ = true;
    platform::ControlState state_ = platform::ControlState::off;
    // A carriage return here makes this the default button.
    std::string keyEquivalent_;
    Action action_;
    // True while a press that began in this button has the pointer inside it.
    bool highlighted_ = false;
    // Stays true when the pointer is dragged outside, until the release; a press on a disabled
    // button or with another mouse button does not set it.
    bool pressed_ = false;
};

}  // namespace quorvane::sim
