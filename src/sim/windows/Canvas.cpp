/*
 * Draws shapes, gradients, shadows, text and platform images through cairo straight into a
 * Bitmap's own pixel memory. Most methods build a path, set the source colour and then fill or
 * stroke it, which also empties the path for the next call. Images are first fitted into their box
 * and then go to SymbolPainter, to a lettered tile, or to their own handler by way of
 * CanvasDrawingContext, which turns the handler's upward y axis into the canvas's downward one.
 * The methods share one cairo context, so a clip, translation or line cap set in it stays until it
 * is restored or set back.
 */
#include "sim/windows/Canvas.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "base/Text.h"
#include "sim/windows/SymbolPainter.h"
#include "sim/windows/TextMetrics.h"

namespace quorvane::sim {
namespace {

constexpr std::string_view ellipsis = "\xE2\x80\xA6";

void setColor(cairo_t* cr, const platform::Color& color) {
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
}

// Four corner arcs, which cairo joins with straight edges. The radius is held to half the shorter
// side so that the arcs cannot overlap: a 10 by 4 rectangle asked for radius 5 gets 2. A negative
// width or height ends in radius 0, that is, square corners.
void roundedPath(cairo_t* cr, const Rect& rect, double radius) {
    const double r = std::max(0.0, std::min({radius, rect.width / 2, rect.height / 2}));
    const double x = rect.minX();
    const double y = rect.minY();
    const double w = std::abs(rect.width);
    const double h = std::abs(rect.height);
    constexpr double quarter = std::numbers::pi / 2;
    // Without this, a current point left in the path would be joined to the first arc by a line.
    cairo_new_sub_path(cr);
    // With y growing downwards the angles run clockwise, so the arc from -quarter to 0 is the
    // top-right corner; the others follow by way of the bottom right.
    cairo_arc(cr, x + w - r, y + r, r, -quarter, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, quarter);
    cairo_arc(cr, x + r, y + h - r, r, quarter, 2 * quarter);
    cairo_arc(cr, x + r, y + r, r, 2 * quarter, 3 * quarter);
    cairo_close_path(cr);
}

// Sets width, miter limit and dash on every call, because they persist in the context: an empty
// dash list has to switch off the dashes of an earlier stroke. Caps and joins are left alone, so a
// method that changes them must set them back.
void applyStroke(cairo_t* cr, const platform::StrokeStyle& stroke) {
    cairo_set_line_width(cr, stroke.width);
    cairo_set_miter_limit(cr, stroke.miterLimit);
    if (stroke.dash.empty()) {
        cairo_set_dash(cr, nullptr, 0, 0);
    } else {
        cairo_set_dash(cr, stroke.dash.data(), static_cast<int>(stroke.dash.size()), 0);
    }
}

void selectFont(cairo_t* cr, const platform::Font& font) {
    // The cairo call below knows only normal and bold, so semibold is drawn as bold and the other
    // weights as normal.
    const bool bold = font.weight == platform::Font::Weight::semibold ||
                      font.weight == platform::Font::Weight::bold;
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, font.size);
}

// Drawing handlers draw into a rectangle with y growing upwards.
class CanvasDrawingContext final : public platform::DrawingContext {
  public:
    CanvasDrawingContext(Canvas& canvas, const Rect& box, Size imageSize)
        : canvas_(canvas), box_(box), image_(imageSize) {}

    void setStrokeColor(platform::Color color) override { stroke_ = color; }
    void setFillColor(platform::Color color) override { fill_ = color; }
    void strokeRoundedRect(const Rect& rect, double radiusX, double radiusY,
                           double lineWidth) override {
        // The canvas takes a single radius, so the smaller of the two is used. Radius and line
        // width are scaled by the same factor as the rectangle.
        canvas_.strokeRoundedRect(map(rect), std::min(radiusX, radiusY) * scale(), stroke_,
                                  {lineWidth * scale(), {}, 10});
    }
    void fillRoundedRect(const Rect& rect, double radiusX, double radiusY) override {
        canvas_.fillRoundedRect(map(rect), std::min(radiusX, radiusY) * scale(), fill_);
    }
    // Answers in the image's own units, unscaled, so that a handler can lay out text in the
    // coordinates it draws in.
    Size measureText(std::string_view text, const platform::Font& font) override {
        return {TextMetrics::width(text, font), TextMetrics::lineHeight(font)};
    }
    void drawText(std::string_view text, const platform::Font& font, platform::Color color,
                  Point at) override {
        const Size size = measureText(text, font);
        // The box is measured with the unscaled font, since map() scales it; the font needs the
        // same factor here, or the text would not match its box.
        platform::Font scaled = font;
        scaled.size *= scale();
        canvas_.drawTextLine(text, map(Rect(at, size)), scaled, color,
                             platform::TextAlignment::left);
    }

  private:
    // One factor for both axes, so drawings keep their proportions: a 20 by 10 image in a 40 by 40
    // box gets min(2, 4) = 2. An image without a size gets 1, which avoids dividing by zero.
    double scale() const {
        return image_.width > 0 && image_.height > 0
                   ? std::min(box_.width / image_.width, box_.height / image_.height)
                   : 1;
    }
    // Centres the scaled image in the box and flips y by measuring from the image's top. For a 20
    // by 10 image in a 40 by 40 box at the origin, the scale is 2 and the top is 10; a 5 by 5
    // square at the image's lower left has maxY 5, so it lands at y = 10 + (10 - 5) * 2 = 20 and
    // ends at 30, the image's lower edge.
    Rect map(const Rect& rect) const {
        const double s = scale();
        const double left = box_.midX() - image_.width * s / 2;
        const double top = box_.midY() - image_.height * s / 2;
        return {left + rect.minX() * s, top + (image_.height - rect.maxY()) * s,
                std::abs(rect.width) * s, std::abs(rect.height) * s};
    }

    Canvas& canvas_;
    Rect box_;
    Size image_;
    platform::Color stroke_ = platform::Color::black();
    platform::Color fill_ = platform::Color::black();
};

// The area an image covers, centred in the box. A 40 by 20 image in a 20 by 20 box is halved to 20
// by 10 and starts 5 below the top; a 10 by 5 image keeps its size with proportionallyDown and
// doubles with proportionallyUpOrDown. With none, a large image reaches beyond the box. An image
// without a size takes the whole box.
Rect fitted(Size image, const Rect& box, platform::ImageScaling scaling) {
    if (image.width <= 0 || image.height <= 0) {
        return box;
    }
    double scale = 1;
    switch (scaling) {
        case platform::ImageScaling::axesIndependently:
            return box;
        case platform::ImageScaling::none:
            scale = 1;
            break;
        case platform::ImageScaling::proportionallyDown:
            scale = std::min({1.0, box.width / image.width, box.height / image.height});
            break;
        case platform::ImageScaling::proportionallyUpOrDown:
            scale = std::min(box.width / image.width, box.height / image.height);
            break;
    }
    const Size size{image.width * scale, image.height * scale};
    return {box.midX() - size.width / 2, box.midY() - size.height / 2, size.width, size.height};
}

// The name a tile is lettered from: the last part of a path, without its extension.
std::string tileName(std::string_view source) {
    std::string name = text::lastPathComponent(source);
    // Only the last extension goes, and a leading dot does not count as one: "a.tar.gz" becomes
    // "a.tar", while ".profile" stays whole.
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

}  // namespace

struct Canvas::Impl {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
};

// The surface draws on the bitmap's pixels without copying them, so the bitmap must outlive the
// canvas and keep its storage in place.
Canvas::Canvas(Bitmap& bitmap) : impl_(std::make_unique<Impl>()) {
    impl_->surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(bitmap.data()), CAIRO_FORMAT_ARGB32, bitmap.width(),
        bitmap.height(), bitmap.stride());
    impl_->cr = cairo_create(impl_->surface);
}

Canvas::~Canvas() {
    cairo_destroy(impl_->cr);
    // Flushing makes cairo finish any pending drawing into the bitmap before the surface goes.
    cairo_surface_flush(impl_->surface);
    cairo_surface_destroy(impl_->surface);
}

void Canvas::releaseFontCaches() {
    // cairo goes first, because its cached fonts hold fontconfig objects that FcFini() expects to
    // have been released.
    cairo_debug_reset_static_data();
    FcFini();
}

// Every save() needs its restore(); a restore() without one puts the cairo context into an error
// state in which it draws nothing more. The current path is not part of the saved state.
void Canvas::save() {
    cairo_save(impl_->cr);
}

void Canvas::restore() {
    cairo_restore(impl_->cr);
}

void Canvas::translate(double dx, double dy) {
    cairo_translate(impl_->cr, dx, dy);
}

// cairo intersects the new clip with the present one, so nested clips can only shrink the area.
void Canvas::clip(const Rect& rect, double radius) {
    roundedPath(impl_->cr, rect, radius);
    cairo_clip(impl_->cr);
}

void Canvas::fillRect(const Rect& rect, const platform::Color& color) {
    cairo_rectangle(impl_->cr, rect.minX(), rect.minY(), std::abs(rect.width),
                    std::abs(rect.height));
    setColor(impl_->cr, color);
    cairo_fill(impl_->cr);
}

void Canvas::fillRoundedRect(const Rect& rect, double radius, const platform::Color& color) {
    roundedPath(impl_->cr, rect, radius);
    setColor(impl_->cr, color);
    cairo_fill(impl_->cr);
}

void Canvas::strokeRoundedRect(const Rect& rect, double radius, const platform::Color& color,
                               const platform::StrokeStyle& stroke) {
    // cairo centres a stroke on its path. Moving the path in by half the width puts the outer side
    // on the rectangle's edge: a stroke 2 wide runs along 1 and covers 0 to 2. The radius shrinks
    // by the same half, so the outer corner keeps the radius asked for.
    const double half = stroke.width / 2;
    roundedPath(impl_->cr, rect.insetBy(half, half), std::max(0.0, radius - half));
    setColor(impl_->cr, color);
    applyStroke(impl_->cr, stroke);
    cairo_stroke(impl_->cr);
}

void Canvas::strokeLine(Point from, Point to, const platform::Color& color,
                        const platform::StrokeStyle& stroke) {
    cairo_move_to(impl_->cr, from.x, from.y);
    cairo_line_to(impl_->cr, to.x, to.y);
    setColor(impl_->cr, color);
    applyStroke(impl_->cr, stroke);
    cairo_stroke(impl_->cr);
}

void Canvas::fillEllipse(const Rect& rect, const platform::Color& color) {
    cairo_save(impl_->cr);
    cairo_translate(impl_->cr, rect.midX(), rect.midY());
    // The lower bound keeps the scale above zero, since a matrix that cannot be inverted would put
    // the context into an error state.
    cairo_scale(impl_->cr, std::max(rect.width / 2, 0.01), std::max(rect.height / 2, 0.01));
    cairo_arc(impl_->cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(impl_->cr);
    setColor(impl_->cr, color);
    cairo_fill(impl_->cr);
}

void Canvas::strokeEllipse(const Rect& rect, const platform::Color& color, double width) {
    cairo_save(impl_->cr);
    cairo_translate(impl_->cr, rect.midX(), rect.midY());
    cairo_scale(impl_->cr, std::max(rect.width / 2, 0.01), std::max(rect.height / 2, 0.01));
    cairo_arc(impl_->cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(impl_->cr);
    setColor(impl_->cr, color);
    applyStroke(impl_->cr, {width, {}, 10});
    cairo_stroke(impl_->cr);
}

void Canvas::strokeArc(Point center, double radius, double from, double to,
                       const platform::Color& color, double width) {
    cairo_new_sub_path(impl_->cr);
    cairo_arc(impl_->cr, center.x, center.y, radius, from, to);
    setColor(impl_->cr, color);
    applyStroke(impl_->cr, {width, {}, 10});
    cairo_set_line_cap(impl_->cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(impl_->cr);
    // applyStroke() does not set the cap, so a round one left here would show up in later lines.
    cairo_set_line_cap(impl_->cr, CAIRO_LINE_CAP_BUTT);
}

void Canvas::fillPolygon(const std::vector<Point>& points, const platform::Color& color) {
    if (points.empty()) {
        return;
    }
    cairo_move_to(impl_->cr, points.front().x, points.front().y);
    for (std::size_t i = 1; i < points.size(); ++i) {
        cairo_line_to(impl_->cr, points[i].x, points[i].y);
    }
    cairo_close_path(impl_->cr);
    setColor(impl_->cr, color);
    cairo_fill(impl_->cr);
}

// Open line with rounded ends and corners. A single point draws nothing, as a move without a line
// gives cairo no segment to stroke.
void Canvas::strokePolyline(const std::vector<Point>& points, const platform::Color& color,
                            double width) {
    if (points.empty()) {
        return;
    }
    cairo_move_to(impl_->cr, points.front().x, points.front().y);
    for (std::size_t i = 1; i < points.size(); ++i) {
        cairo_line_to(impl_->cr, points[i].x, points[i].y);
    }
    setColor(impl_->cr, color);
    applyStroke(impl_->cr, {width, {}, 10});
    cairo_set_line_cap(impl_->cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(impl_->cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(impl_->cr);
    cairo_set_line_cap(impl_->cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(impl_->cr, CAIRO_LINE_JOIN_MITER);
}

void Canvas::fillVerticalGradient(const Rect& rect, const platform::Color& top,
                                  const platform::Color& bottom) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, rect.minY(), 0, rect.maxY());
    cairo_pattern_add_color_stop_rgba(pattern, 0, top.red, top.green, top.blue, top.alpha);
    cairo_pattern_add_color_stop_rgba(pattern, 1, bottom.red, bottom.green, bottom.blue,
                                      bottom.alpha);
    cairo_rectangle(impl_->cr, rect.minX(), rect.minY(), rect.width, rect.height);
    cairo_set_source(impl_->cr, pattern);
    cairo_fill(impl_->cr);
    // The context holds its own reference to the pattern, so this gives up only the one from its
    // creation.
    cairo_pattern_destroy(pattern);
}

// Stacks translucent rounded rectangles, each one pixel smaller per side than the last, so that
// darkness builds up towards the middle. A blur of 6 gives six layers of about 0.037 alpha, moved
// down by 2: the outer rim gets one layer, the middle all six, about 0.2 together. The middle is
// darkened too, so the shadow has to be drawn before the thing that casts it.
void Canvas::dropShadow(const Rect& rect, double radius, double blur) {
    const int steps = std::max(1, static_cast<int>(blur));
    for (int i = steps; i >= 1; --i) {
        const double spread = static_cast<double>(i);
        const Rect ring = rect.insetBy(-spread, -spread).offsetBy(0, blur / 3);
        fillRoundedRect(ring, radius + spread, {0, 0, 0, 0.22 / steps});
    }
}

double Canvas::textWidth(std::string_view text, const platform::Font& font) {
    selectFont(impl_->cr, font);
    cairo_text_extents_t extents;
    const std::string owned(text);
    cairo_text_extents(impl_->cr, owned.c_str(), &extents);
    // The advance is how far the pen moves, so spaces at the ends count, unlike in the extent of
    // the ink.
    return extents.x_advance;
}

void Canvas::drawTextLine(std::string_view text, const Rect& box, const platform::Font& font,
                          const platform::Color& color, platform::TextAlignment alignment) {
    if (text.empty() || box.width <= 0) {
        return;
    }
    std::string shown(text);
    double width = textWidth(shown, font);
    // A line a little too wide for its box is narrowed; a longer one loses its tail.
    double squeeze = 1;
    // Up to about 17.6 percent too wide is squeezed. In a box 100 wide, text of 110 is narrowed by
    // 100 / 110, while text of 120 still needs 102 at 0.85 and is cut.
    if (width > box.width && width * 0.85 <= box.width) {
        squeeze = box.width / width;
    } else if (width > box.width) {
        while (!shown.empty() && width > box.width) {
            // Drops the continuation bytes of the last UTF-8 character, and the step below its
            // first byte, so no half character remains for cairo to reject. The width is measured
            // with the ellipsis attached; if nothing else fits, the ellipsis stands alone.
            while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80) {
                shown.pop_back();
            }
            if (!shown.empty()) {
                shown.pop_back();
            }
            width = textWidth(shown + std::string(ellipsis), font);
        }
        shown += ellipsis;
    }
    const double drawn = width * squeeze;
    double x = box.minX();
    if (alignment == platform::TextAlignment::center) {
        x = box.midX() - drawn / 2;
    } else if (alignment == platform::TextAlignment::right) {
        x = box.maxX() - drawn;
    }
    cairo_t* cr = impl_->cr;
    selectFont(cr, font);
    cairo_font_extents_t extents;
    cairo_font_extents(cr, &extents);
    const double lineHeight = TextMetrics::lineHeight(font);
    // Counts from the top of the box and ignores the box's height: with a line height of 20,
    // ascent 12 and descent 4, the baseline is 2 + 12 = 14 below the top. Callers with a taller
    // box must centre the line themselves, as drawTile() does.
    const double baseline =
        box.minY() + (lineHeight - (extents.ascent + extents.descent)) / 2 + extents.ascent;
    cairo_save(cr);
    cairo_translate(cr, x, baseline);
    // Scaling after the translation squeezes the text towards its own start and leaves its
    // position alone.
    cairo_scale(cr, squeeze, 1);
    setColor(cr, color);
    cairo_move_to(cr, 0, 0);
    cairo_show_text(cr, shown.c_str());
    // Showing text leaves a current point behind the last glyph, which cairo_restore() would not
    // remove; the arc of a following ellipse would be joined to it by a line.
    cairo_new_path(cr);
    cairo_restore(cr);
}

void Canvas::drawTile(std::string_view name, const Rect& box) {
    // A colour of its own per name, stable from run to run.
    std::uint32_t hash = 2166136261u;
    // Reading the bytes as unsigned gives the same hash whether or not char is signed; the
    // multiplication wraps at 32 bits.
    for (unsigned char c : name) {
        hash = (hash ^ c) * 16777619u;
    }
    const double hue = static_cast<double>(hash % 360) / 360.0;
    // The absolute sines keep each channel between 0.35 and 0.75, dark enough for the white
    // letter. A hash remainder of 0 gives about 0.35, 0.70 and 0.70.
    const platform::Color color{0.35 + 0.4 * std::abs(std::sin(hue * 6.28)),
                                0.35 + 0.4 * std::abs(std::sin(hue * 6.28 + 2.1)),
                                0.35 + 0.4 * std::abs(std::sin(hue * 6.28 + 4.2)), 1};
    fillRoundedRect(box, box.width * 0.22, color);
    std::string letter = name.empty() ? std::string("?") : std::string(name.substr(0, 1));
    if (!letter.empty() && letter[0] >= 'a' && letter[0] <= 'z') {
        letter[0] = static_cast<char>(letter[0] - 'a' + 'A');
    }
    const platform::Font font =
        platform::Font::system(box.height * 0.6, platform::Font::Weight::bold);
    const double lineHeight = TextMetrics::lineHeight(font);
    drawTextLine(letter, Rect(box.minX(), box.midY() - lineHeight / 2, box.width, lineHeight), font,
                 platform::Color::white(), platform::TextAlignment::center);
}

void Canvas::drawImage(const platform::Image& image, const Rect& box,
                       platform::ImageScaling scaling, std::optional<platform::Color> tint) {
    const Rect area = fitted(image.size(), box, scaling);
    const platform::Color color = tint.value_or(platform::Color::labelColor());
    switch (image.kind()) {
        case platform::Image::Kind::symbol:
            SymbolPainter::paint(*this, image.name(), area, color);
            return;
        case platform::Image::Kind::applicationIcon:
        case platform::Image::Kind::fileIcon:
            drawTile(tileName(image.name()), area);
            return;
        case platform::Image::Kind::drawing: {
            // The context gets the fitted area but scales by one factor of its own, so even with
            // axesIndependently a drawing keeps its proportions, centred in the box.
            CanvasDrawingContext context(*this, area, image.size());
            save();
            clip(area);
            if (image.isTemplate()) {
                // A template image shows only its shape, in the tint.
                cairo_push_group(impl_->cr);
                // The handler draws into a temporary group, of which only the alpha is used:
                // cairo_mask() lays the tint through it, whatever colours the handler chose. The
                // popped pattern belongs to this code and has to be destroyed.
                image.draw(context);
                cairo_pattern_t* shape = cairo_pop_group(impl_->cr);
                setColor(impl_->cr, color);
                cairo_mask(impl_->cr, shape);
                cairo_pattern_destroy(shape);
            } else {
                image.draw(context);
            }
            restore();
            return;
        }
    }
}

}  // namespace quorvane::sim
