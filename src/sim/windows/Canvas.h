#pragma once

// Drawing onto a bitmap at one pixel per point, with the origin at the top-left corner and y
// growing downwards: shapes, text in a real font, and the platform's images (symbols as simple
// shapes, application and file icons as lettered tiles, drawn images through their handler).
// Fonts come from fontconfig ("DejaVu Sans" by preference); without any font, text is left out
// and everything else is drawn.

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/Geometry.h"
#include "platform/Controls.h"
#include "platform/DrawnLayer.h"
#include "platform/Image.h"
#include "sim/windows/Bitmap.h"

namespace quorvane::sim {

class Canvas {
  public:
    explicit Canvas(Bitmap& bitmap);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void save();
    void restore();
    void translate(double dx, double dy);
    // Later drawing stays inside the (rounded) rectangle until restore().
    void clip(const Rect& rect, double radius = 0);

    void fillRect(const Rect& rect, const platform::Color& color);
    void fillRoundedRect(const Rect& rect, double radius, const platform::Color& color);
    // The stroke lies inside the rectangle's edge.
    void strokeRoundedRect(const Rect& rect, double radius, const platform::Color& color,
                           const platform::StrokeStyle& stroke);
    void strokeLine(Point from, Point to, const platform::Color& color,
                    const platform::StrokeStyle& stroke);
    void fillEllipse(const Rect& rect, const platform::Color& color);
    void strokeEllipse(const Rect& rect, const platform::Color& color, double width);
    // An arc of a circle between two angles in radians (0 points right, growing clockwise).
    void strokeArc(Point center, double radius, double from, double to,
                   const platform::Color& color, double width);
    void fillPolygon(const std::vector<Point>& points, const platform::Color& color);
    void strokePolyline(const std::vector<Point>& points, const platform::Color& color,
                        double width);
    void fillVerticalGradient(const Rect& rect, const platform::Color& top,
                              const platform::Color& bottom);
    // A soft shadow around a rounded rectangle, a little below it.
    void dropShadow(const Rect& rect, double radius, double blur);

    // Text in the font's real glyphs. A line box is TextMetrics::lineHeight high; the text is
    // centred in it vertically.
    double textWidth(std::string_view text, const platform::Font& font);
    // One line in `box`, aligned, cut at the tail with an ellipsis when it does not fit.
    void drawTextLine(std::string_view text, const Rect& box, const platform::Font& font,
                      const platform::Color& color, platform::TextAlignment alignment);

    // An image fitted into `box` as `scaling` says, centred. Symbols and template images take
    // `tint` (the label colour by default).
    void drawImage(const platform::Image& image, const Rect& box, platform::ImageScaling scaling,
                   std::optional<platform::Color> tint);
    // An application's lettered tile.
    void drawTile(std::string_view name, const Rect& box);

    // Frees the font caches cairo and fontconfig keep for the life of the process. Only for the
    // end of a program, when no canvas is left, so that leak checkers find nothing held.
    static void releaseFontCaches();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane::sim
