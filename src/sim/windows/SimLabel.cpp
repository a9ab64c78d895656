/*
 * Splits a label's text into lines and measures them together with the room for an icon. Setters
 * whose value affects the measurement request a new layout, and lines() serves both measuring and
 * callers that need the text as shown.
 */
#include "sim/windows/SimLabel.h"

#include <algorithm>

#include "sim/windows/TextMetrics.h"

namespace quorvane::sim {

SimLabel::SimLabel(std::string text) : text_(std::move(text)) {
    setAccessibilityElement(true);
}

void SimLabel::setText(std::string text) {
    text_ = std::move(text);
    setNeedsLayout();
}

void SimLabel::setImage(std::optional<platform::Image> image) {
    image_ = std::move(image);
    setNeedsLayout();
}

void SimLabel::setFont(platform::Font font) {
    font_ = font;
    setNeedsLayout();
}

void SimLabel::setLineBreakMode(platform::LineBreakMode mode) {
    mode_ = mode;
    setNeedsLayout();
}

void SimLabel::setMaximumNumberOfLines(int lines) {
    // Negative counts become 0, the default, which sets no limit on the lines.
    maximumLines_ = std::max(0, lines);
    setNeedsLayout();
}

bool SimLabel::wraps() const {
    return (mode_ == platform::LineBreakMode::wordWrapping ||
            mode_ == platform::LineBreakMode::charWrapping) &&
           maximumLines_ != 1;
}

double SimLabel::iconSide() const {
    return TextMetrics::lineHeight(font_);
}

double SimLabel::iconSpace() const {
    return image_ ? iconSide() + 5 : 0;
}

std::vector<std::string> SimLabel::lines(double width) const {
    if (wraps()) {
        return TextMetrics::wrap(text_, font_, width - iconSpace(), maximumLines_);
    }
    // Without wrapping only the text before the first newline is shown. When there is none, find()
    // gives npos and substr() returns the whole text.
    return {text_.substr(0, text_.find('\n'))};
}

// Measures twice: first unlimited to find the natural width, then at the width allowed, because
// wrapping can leave the lines narrower. Without an icon, text 80 wide under a limit of 50 is
// wrapped at 50; if its longest line is then 45, the label reports 45 by the height of its lines.
Size SimLabel::measureContent(double widthLimit) const {
    double widest = 0;
    for (const std::string& line : lines(platform::unlimited)) {
        widest = std::max(widest, TextMetrics::width(line, font_));
    }
    const double width = std::min(widest + iconSpace(), widthLimit);
    const auto shown = lines(width);
    double shownWidest = 0;
    for (const std::string& line : shown) {
        shownWidest = std::max(shownWidest, TextMetrics::width(line, font_));
    }
    const double lineHeight = TextMetrics::lineHeight(font_);
    return {std::min(shownWidest + iconSpace(), std::max(width, 0.0)),
            lineHeight * static_cast<double>(shown.size())};
}

}  // namespace quorvane::sim
