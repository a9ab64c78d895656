#pragma once

// Images as the platform hands them out: a named symbol, the icon of a file or of a running
// application, or a picture drawn on demand by a drawing handler. Template images are tinted by
// the views like symbols.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/Geometry.h"

namespace quorvane::platform {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static Color black() { return {0, 0, 0, 1}; }
    friend bool operator==(const Color&, const Color&) = default;
};

struct Font {
    enum class Weight { regular, medium, semibold, bold };
    double size = 13;
    Weight weight = Weight::regular;

    static Font system(double size, Weight weight = Weight::regular) { return {size, weight}; }
    friend bool operator==(const Font&, const Font&) = default;
};

// Where a drawing handler draws; the platform supplies it when the image is drawn.
class DrawingContext {
  public:
    virtual ~DrawingContext() = default;
    virtual void setStrokeColor(Color color) = 0;
    virtual void strokeRoundedRect(const Rect& rect, double radiusX, double radiusY,
                                   double lineWidth) = 0;
    virtual Size measureText(std::string_view text, const Font& font) = 0;
    virtual void drawText(std::string_view text, const Font& font, Color color, Point at) = 0;
};

class Image {
  public:
    enum class Kind { symbol, fileIcon, applicationIcon, drawing };
    // Draws into the given rectangle; answers whether drawing succeeded.
    using DrawingHandler = std::function<bool(DrawingContext&, const Rect&)>;

    static Image symbol(std::string name) { return Image(Kind::symbol, std::move(name), {}); }
    static Image fileIcon(std::string path) { return Image(Kind::fileIcon, std::move(path), {}); }
    static Image applicationIcon(std::string source) {
        return Image(Kind::applicationIcon, std::move(source), {});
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
    Size size() const { return size_; }
    bool isTemplate() const { return isTemplate_; }
    void setTemplate(bool isTemplate) { isTemplate_ = isTemplate; }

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
    std::shared_ptr<const DrawingHandler> handler_;
};

}  // namespace quorvane::platform
