#pragma once

// A label of the simulated platform. By default it wraps at word boundaries into as many
// lines as it needs; its lines come from TextMetrics, so layout and pictures agree.

#include "platform/Controls.h"
#include "sim/windows/SimView.h"

namespace quorvane::sim {

class SimLabel final : public SimView, public platform::Label {
  public:
    explicit SimLabel(std::string text);

    ViewKind kind() const override { return ViewKind::label; }

    std::string text() const override { return text_; }
    void setText(std::string text) override;
    std::optional<platform::Image> image() const override { return image_; }
    void setImage(std::optional<platform::Image> image) override;
    platform::Font font() const override { return font_; }
    void setFont(platform::Font font) override;
    platform::Color textColor() const override { return color_; }
    void setTextColor(platform::Color color) override { color_ = color; }
    platform::TextAlignment alignment() const override { return alignment_; }
    void setAlignment(platform::TextAlignment alignment) override { alignment_ = alignment; }
    platform::LineBreakMode lineBreakMode() const override { return mode_; }
    void setLineBreakMode(platform::LineBreakMode mode) override;
    int maximumNumberOfLines() const override { return maximumLines_; }
    void setMaximumNumberOfLines(int lines) override;
    bool isSelectable() const override { return selectable_; }
    void setSelectable(bool selectable) override { selectable_ = selectable; }

    // The lines shown at `width` (the icon's room included).
    std::vector<std::string> lines(double width) const;
    // The room the icon takes before the text, and the icon's side.
    double iconSpace() const;
    double iconSide() const;

  protected:
    Size measureContent(double widthLimit) const override;
    bool compressesWidth() const override { return true; }

  private:
    bool wraps() const;

    std::string text_;
    std::optional<platform::Image> image_;
    platform::Font font_ = platform::Font::body();
    platform::Color color_ = platform::Color::labelColor();
    platform::TextAlignment alignment_ = platform::TextAlignment::natural;
    platform::LineBreakMode mode_ = platform::LineBreakMode::wordWrapping;
    int maximumLines_ = 0;
    bool selectable_ = false;
};

}  // namespace quorvane::sim
