#pragma once

// Images as the platform hands them out: a named symbol, the icon of a file or of a running
// application, or a picture drawn on demand by a drawing handler. Template images are tinted by
// the views like symbols. Images are values: a copy can be resized without touching the
// original, and drawing shares the handler.
//
// Colours may name a role of the platform's appearance (the secondary label colour, the accent
// colour); such a colour carries the role's usual light-appearance value as well, which a
// platform without appearances uses as it stands.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/Geometry.h"

namespace quorvane::platform {

enum class ColorRole {
    none,  // a plain colour
    label,
    secondaryLabel,
    tertiaryLabel,
    quaternaryLabel,
    accent,
    orange,
    windowBackground,
    controlBackground,
    separator,
    clear,
};

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    ColorRole role = ColorRole::none;

    static Color black() { return {0, 0, 0, 1}; }
    static Color white() { return {1, 1, 1, 1}; }
    static Color clear() { return {0, 0, 0, 0, ColorRole::clear}; }
    static Color labelColor() { return {0, 0, 0, 0.85, ColorRole::label}; }
    static Color secondaryLabel() { return {0, 0, 0, 0.5, ColorRole::secondaryLabel}; }
    static Color tertiaryLabel() { return {0, 0, 0, 0.26, ColorRole::tertiaryLabel}; }
    static Color quaternaryLabel() { return {0, 0, 0, 0.1, ColorRole::quaternaryLabel}; }
    static Color accent() { return {0, 0.478, 1, 1, ColorRole::accent}; }
    static Color orange() { return {1, 0.584, 0, 1, ColorRole::orange}; }
    static Color windowBackground() {
        return {0.925, 0.925, 0.925, 1, ColorRole::windowBackground};
    }
    static Color controlBackground() { return {1, 1, 1, 1, ColorRole::controlBackground}; }
    static Color separator() { return {0, 0, 0, 0.1, ColorRole::separator}; }

    // The same colour at `opacity` times its alpha.
    Color withOpacity(double opacity) const {
        Color copy = *this;
        copy.alpha *= opacity;
        return copy;
    }

    friend bool operator==(const Color&, const Color&) = default;
};

struct Font {
    enum class Weight { regular, medium, semibold, bold };
    double size = 13;
    Weight weight = Weight::regular;

    static Font system(double size, Weight weight = Weight::regular) { return {size, weight}; }
    // The platform's text styles at their default sizes.
    static Font body() { return {13, Weight::regular}; }
    static Font headline() { return {13, Weight::bold}; }
    static Font callout() { return {12, Weight::regular}; }
    static Font caption() { return {10, Weight::regular}; }
    static Font title2() { return {17, Weight::regular}; }

    friend bool operator==(const Font&, const Font&) = default;
};

// Where a drawing handler draws; the platform supplies it when the image is drawn.
class DrawingContext {
  public:
    virtual ~DrawingContext() = default;
    virtual void setStrokeColor(Color color) = 0;
    virtual void setFillColor(Color color) = 0;
    virtual void strokeRoundedRect(const Rect& rect, double radiusX, double radiusY,
                                   double lineWidth) = 0;
    virtual void fillRoundedRect(const Rect& rect, double radiusX, double radiusY) = 0;
    virtual Size measureText(std::string_view text, const Font& font) = 0;
    virtual void drawText(std::string_view text, const Font& font, Color color, Point at) = 0;
};

class Image {
  public:
    enum class Kind { symbol, fileIcon, applicationIcon, drawing };
    // Draws into the given rectangle; answers whether drawing succeeded.
    using DrawingHandler = std::function<bool(DrawingContext&, const Rect&)>;

    // The sizes the platform gives its images until they are resized.
    static constexpr Size symbolSize{16, 16};
    static constexpr Size iconSize{32, 32};

    static Image symbol(std::string name) {
        return Image(Kind::symbol, std::move(name), symbolSize);
    }
    static Image symbol(std::string name, std::optional<std::string> accessibilityDescription) {
        Image image = symbol(std::move(name));
        image.accessibilityDescription_ = std::move(accessibilityDescription);
        return image;
    }
    static Image fileIcon(std::string path) {
        return Image(Kind::fileIcon, std::move(path), iconSize);
    }
    static Image applicationIcon(std::string source) {
        return Image(Kind::applicationIcon, std::move(source), iconSize);
    }
    // An image of `size` points drawn by `handler`, not flipped (y grows upwards).
    static Image drawing(Size size, DrawingHandler handler) {
        Image image(Kind::drawing, {}, size);
        image.handler_ = std::make_shared<DrawingHandler>(std::move(handler));
        return image;
    }

    Kind kind() const { return kind_; }
    // The symbol name, the file path, or what the application icon comes from.
    const std::string& name() const { return name_; }
    // The size the image is drawn at; setting it scales the image.
    Size size() const { return size_; }
    void setSize(Size size) { size_ = size; }
    // A copy `factor` times as large.
    Image scaled(double factor) const {
        Image copy = *this;
        copy.size_ = {size_.width * factor, size_.height * factor};
        return copy;
    }
    bool isTemplate() const { return isTemplate_; }
    void setTemplate(bool isTemplate) { isTemplate_ = isTemplate; }
    const std::optional<std::string>& accessibilityDescription() const {
        return accessibilityDescription_;
    }
    void setAccessibilityDescription(std::optional<std::string> text) {
        accessibilityDescription_ = std::move(text);
    }

    bool isDrawn() const { return handler_ != nullptr; }
    bool draw(DrawingContext& context) const {
        return handler_ && (*handler_)(context, Rect({0, 0}, size_));
    }

  private:
    Image(Kind kind, std::string name, Size size)
        : kind_(kind), name_(std::move(name)), size_(size) {}

    Kind kind_;
    std::string name_;
    Size size_;
    bool isTemplate_ = false;
    std::optional<std::string> accessibilityDescription_;
    std::shared_ptr<const DrawingHandler> handler_;
};

}  // namespace quorvane::platform
