/*
 * Draws small named symbols as lines, polygons and ellipses on a canvas, so no image or symbol
 * font is needed. A name first loses its ".fill" and ".circle" endings; the rest is looked up in a
 * table of drawing functions, exactly at first and then by dotted prefix. The function found gets
 * a pen, which maps unit coordinates to the target box and carries colour and line width. A
 * circled variant paints its circle first and then the symbol in a smaller box on top. A name that
 * matches nothing is drawn as a rounded frame with a letter in it.
 */
#include "sim/windows/SymbolPainter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>

#include "sim/windows/Canvas.h"

namespace quorvane::sim {
namespace {

using platform::Color;

// Arc angles are in radians with 0 to the right. They grow clockwise on screen because v runs
// downwards, so pi / 2 points down and the range from pi to 2 * pi is the upper half.
constexpr double pi = std::numbers::pi;

// A symbol's box in unit coordinates: (0, 0) is its top-left corner, (1, 1) its bottom-right.
struct Pen {
    // Held by reference, so a copied pen with a changed colour or fill still draws on the same
    // canvas. The canvas must outlive the pen.
    Canvas& canvas;
    Rect box;
    Color color;
    bool filled;
    // The thinnest line, in points; shapes drawn small inside a circle get a bolder one.
    double thinnest = 1.0;

    // Each axis scales on its own, so a box that is not square stretches the symbol. In a 20 by 10
    // box at the origin, at(0.5, 0.5) is (10, 5).
    Point at(double u, double v) const { return {box.x + u * box.width, box.y + v * box.height}; }
    Rect rect(double u, double v, double w, double h) const {
        return {box.x + u * box.width, box.y + v * box.height, w * box.width, h * box.height};
    }
    // Nine percent of the box width, but not below the minimum: a box 20 wide gives 1.8, one 10
    // wide gives 0.9 and is raised to 1. With a minimum of 1.5, boxes narrower than about 16.7
    // points get the fixed width.
    double line() const { return std::max(thinnest, box.width * 0.09); }
    double side() const { return std::min(box.width, box.height); }
    void polyline(std::initializer_list<std::pair<double, double>> points) const {
        std::vector<Point> mapped;
        for (const auto& [u, v] : points) {
            mapped.push_back(at(u, v));
        }
        canvas.strokePolyline(mapped, color, line());
    }
    void polygon(std::initializer_list<std::pair<double, double>> points) const {
        std::vector<Point> mapped;
        for (const auto& [u, v] : points) {
            mapped.push_back(at(u, v));
        }
        canvas.fillPolygon(mapped, color);
    }
    void shape(const Rect& r, double radius) const {
        if (filled) {
            canvas.fillRoundedRect(r, radius, color);
        } else {
            canvas.strokeRoundedRect(r, radius, color, {line(), {}, 10});
        }
    }
    // The radius is a share of the width across and of the height down, so the result is an
    // ellipse in a box that is not square. It is painted solid when the pen is filled, so callers
    // that want a ring clear the flag on a copy of the pen.
    void circle(double u, double v, double radius) const {
        const Rect r(box.x + (u - radius) * box.width, box.y + (v - radius) * box.height,
                     2 * radius * box.width, 2 * radius * box.height);
        if (filled) {
            canvas.fillEllipse(r, color);
        } else {
            canvas.strokeEllipse(r, color, line());
        }
    }
    // Unlike circle(), the radius scales with the shorter side, so an arc stays round in any box.
    // Arcs that must meet lines at exact points, as in lock() and command(), do so only in a
    // square box.
    void arc(double u, double v, double radius, double from, double to) const {
        canvas.strokeArc(at(u, v), radius * side(), from, to, color, line());
    }
};

void chevron(const Pen& pen, bool up) {
    if (up) {
        pen.polyline({{0.2, 0.65}, {0.5, 0.35}, {0.8, 0.65}});
    } else {
        pen.polyline({{0.2, 0.35}, {0.5, 0.65}, {0.8, 0.35}});
    }
}

void wifi(const Pen& pen) {
    // Three quarter arcs, from 45 degrees left of straight up to 45 degrees right of it, share the
    // centre (0.5, 0.85) with the dot below.
    for (double radius : {0.15, 0.32, 0.49}) {
        pen.arc(0.5, 0.85, radius, -pi * 0.75, -pi * 0.25);
    }
    pen.canvas.fillEllipse(pen.rect(0.43, 0.78, 0.14, 0.14), pen.color);
}

void battery(const Pen& pen, std::string_view name) {
    double level = 1;
    // The charge is the first number in the name: "battery.75percent" gives 0.75. A name without
    // digits shows a full battery, and values above 100 are held at full. The copy into a string
    // is needed because atof reads up to a terminator, which a string_view does not promise.
    if (const auto digits = name.find_first_of("0123456789"); digits != std::string_view::npos) {
        level = std::clamp(std::atof(std::string(name.substr(digits)).c_str()) / 100, 0.0, 1.0);
    }
    pen.canvas.strokeRoundedRect(pen.rect(0.05, 0.3, 0.8, 0.4), pen.side() * 0.08, pen.color,
                                 {pen.line() * 0.8, {}, 10});
    pen.canvas.fillRect(pen.rect(0.87, 0.42, 0.07, 0.16), pen.color);
    // A full charge spans 0.12 to 0.78, leaving the same 0.07 margin to the frame on both sides;
    // at 0.75 the bar is 0.495 wide.
    pen.canvas.fillRect(pen.rect(0.12, 0.37, 0.66 * level, 0.26), pen.color);
}

void clock(const Pen& pen) {
    Pen ring = pen;
    // With a ".fill" name the pen arrives filled, and a solid disc would swallow the hands, which
    // have the same colour.
    ring.filled = false;
    ring.circle(0.5, 0.5, 0.4);
    pen.polyline({{0.5, 0.25}, {0.5, 0.5}, {0.68, 0.6}});
}

void magnifier(const Pen& pen) {
    Pen ring = pen;
    ring.filled = false;
    ring.circle(0.42, 0.42, 0.28);
    // The handle starts just outside the lens: on the diagonal its edge lies at 0.42 + 0.28 *
    // 0.707, about 0.62.
    pen.polyline({{0.63, 0.63}, {0.88, 0.88}});
}

void gear(const Pen& pen) {
    // Eight teeth, 45 degrees apart, start close to the ring of radius 0.28 drawn below, so that
    // they look attached to it.
    for (int i = 0; i < 8; ++i) {
        const double angle = i * pi / 4;
        pen.polyline({{0.5 + 0.3 * std::cos(angle), 0.5 + 0.3 * std::sin(angle)},
                      {0.5 + 0.45 * std::cos(angle), 0.5 + 0.45 * std::sin(angle)}});
    }
    Pen ring = pen;
    ring.filled = false;
    ring.circle(0.5, 0.5, 0.28);
    ring.circle(0.5, 0.5, 0.1);
}

void lock(const Pen& pen) {
    // The upper half circle ends at u 0.3 and 0.7, where the two short legs take over. They run
    // down to 0.5, a little into the body that starts at 0.48, so no gap shows.
    pen.arc(0.5, 0.42, 0.2, pi, 2 * pi);
    pen.polyline({{0.3, 0.42}, {0.3, 0.5}});
    pen.polyline({{0.7, 0.42}, {0.7, 0.5}});
    pen.canvas.fillRoundedRect(pen.rect(0.2, 0.48, 0.6, 0.42), pen.side() * 0.08, pen.color);
}

void tray(const Pen& pen) {
    // One continuous line: the seventh point returns to the first and closes the outline, and the
    // rest draws the dipped inner edge across to the right side.
    pen.polyline({{0.1, 0.55},
                  {0.25, 0.2},
                  {0.75, 0.2},
                  {0.9, 0.55},
                  {0.9, 0.85},
                  {0.1, 0.85},
                  {0.1, 0.55},
                  {0.35, 0.55},
                  {0.4, 0.65},
                  {0.6, 0.65},
                  {0.65, 0.55},
                  {0.9, 0.55}});
}

void menubarRectangle(const Pen& pen) {
    pen.canvas.strokeRoundedRect(pen.rect(0.08, 0.2, 0.84, 0.6), pen.side() * 0.08, pen.color,
                                 {pen.line(), {}, 10});
    pen.canvas.fillRect(pen.rect(0.08, 0.2, 0.84, 0.15), pen.color);
}

void arrowClockwise(const Pen& pen) {
    // The arc runs from -63 to 252 degrees, leaving a gap of 45 degrees at the top. The triangle
    // sits over its starting end, near (0.65, 0.23).
    pen.arc(0.5, 0.52, 0.33, -pi * 0.35, pi * 1.4);
    pen.polygon({{0.7, 0.08}, {0.86, 0.3}, {0.6, 0.34}});
}

void arrow(const Pen& pen, double fromV, double toV, double u) {
    pen.polyline({{u, fromV}, {u, toV}});
    // The barbs lie behind the tip, on the side the shaft comes from. Going down from 0.15 to 0.85
    // they end at 0.67; going up from 0.85 to 0.15 they end at 0.33.
    const double head = toV > fromV ? -0.18 : 0.18;
    pen.polyline({{u - 0.15, toV + head}, {u, toV}, {u + 0.15, toV + head}});
}

// The colour is passed separately from the pen so that triangle() can put a white mark on a body
// in the pen's own colour.
void exclamation(const Pen& pen, const Color& color) {
    Pen mark = pen;
    mark.color = color;
    mark.polyline({{0.5, 0.28}, {0.5, 0.6}});
    pen.canvas.fillEllipse(pen.rect(0.43, 0.69, 0.14, 0.14), color);
}

void triangle(const Pen& pen) {
    pen.polygon({{0.5, 0.08}, {0.95, 0.9}, {0.05, 0.9}});
    exclamation(pen, Color::white());
}

void accessibilityFigure(const Pen& pen) {
    Pen ring = pen;
    ring.filled = false;
    ring.circle(0.5, 0.5, 0.45);
    pen.canvas.fillEllipse(pen.rect(0.44, 0.18, 0.12, 0.12), pen.color);
    pen.polyline({{0.25, 0.38}, {0.75, 0.38}});
    pen.polyline({{0.5, 0.38}, {0.5, 0.58}, {0.36, 0.82}});
    pen.polyline({{0.5, 0.58}, {0.64, 0.82}});
}

void keyboard(const Pen& pen) {
    pen.canvas.strokeRoundedRect(pen.rect(0.05, 0.25, 0.9, 0.5), pen.side() * 0.08, pen.color,
                                 {pen.line(), {}, 10});
    for (int row = 0; row < 2; ++row) {
        for (int key = 0; key < 4; ++key) {
            pen.canvas.fillRect(pen.rect(0.17 + key * 0.18, 0.35 + row * 0.13, 0.1, 0.07),
                                pen.color);
        }
    }
}

void speaker(const Pen& pen) {
    pen.polygon({{0.1, 0.38}, {0.28, 0.38}, {0.48, 0.2}, {0.48, 0.8}, {0.28, 0.62}, {0.1, 0.62}});
    pen.arc(0.5, 0.5, 0.18, -pi / 4, pi / 4);
    pen.arc(0.5, 0.5, 0.34, -pi / 4, pi / 4);
}

void bolt(const Pen& pen) {
    pen.polygon(
        {{0.58, 0.05}, {0.22, 0.55}, {0.48, 0.55}, {0.4, 0.95}, {0.78, 0.42}, {0.52, 0.42}});
}

void sparkles(const Pen& pen) {
    // Four long tips at distance r alternate with four inner corners at a quarter of r along each
    // axis, which gives the pinched sides.
    const auto star = [&pen](double u, double v, double r) {
        pen.polygon({{u, v - r},
                     {u + r * 0.25, v - r * 0.25},
                     {u + r, v},
                     {u + r * 0.25, v + r * 0.25},
                     {u, v + r},
                     {u - r * 0.25, v + r * 0.25},
                     {u - r, v},
                     {u - r * 0.25, v - r * 0.25}});
    };
    star(0.4, 0.55, 0.35);
    star(0.78, 0.22, 0.18);
}

void video(const Pen& pen) {
    pen.canvas.fillRoundedRect(pen.rect(0.05, 0.28, 0.6, 0.44), pen.side() * 0.08, pen.color);
    pen.polygon({{0.68, 0.5}, {0.95, 0.3}, {0.95, 0.7}});
}

void switches(const Pen& pen) {
    pen.polyline({{0.1, 0.32}, {0.9, 0.32}});
    pen.polyline({{0.1, 0.68}, {0.9, 0.68}});
    // Each knob is centred on its line: 0.22 plus half of 0.2 is 0.32, and 0.58 plus half of 0.2
    // is 0.68.
    pen.canvas.fillEllipse(pen.rect(0.55, 0.22, 0.2, 0.2), pen.color);
    pen.canvas.fillEllipse(pen.rect(0.25, 0.58, 0.2, 0.2), pen.color);
}

void cross(const Pen& pen) {
    pen.polyline({{0.25, 0.25}, {0.75, 0.75}});
    pen.polyline({{0.75, 0.25}, {0.25, 0.75}});
}

void controller(const Pen& pen) {
    pen.canvas.fillRoundedRect(pen.rect(0.05, 0.3, 0.9, 0.42), pen.side() * 0.2, pen.color);
    // The details go on after the body, which would otherwise cover them. The two bars cross at
    // their common centre (0.29, 0.48).
    pen.canvas.fillRect(pen.rect(0.2, 0.45, 0.18, 0.06), Color::white());
    pen.canvas.fillRect(pen.rect(0.26, 0.39, 0.06, 0.18), Color::white());
    pen.canvas.fillEllipse(pen.rect(0.66, 0.4, 0.09, 0.09), Color::white());
    pen.canvas.fillEllipse(pen.rect(0.74, 0.5, 0.09, 0.09), Color::white());
}

void expandVertical(const Pen& pen) {
    pen.canvas.strokeRoundedRect(pen.rect(0.1, 0.35, 0.8, 0.3), pen.side() * 0.06, pen.color,
                                 {pen.line(), {}, 10});
    arrow(pen, 0.3, 0.05, 0.5);
    arrow(pen, 0.7, 0.95, 0.5);
}

void checkmark(const Pen& pen) {
    pen.polyline({{0.2, 0.52}, {0.42, 0.75}, {0.8, 0.25}});
}

// The command key's sign: a square whose sides run on into a loop at each corner. Drawn as
// lines, not as the font's glyph, so that it shows without any font.
void command(const Pen& pen) {
    pen.polyline({{0.36, 0.22}, {0.36, 0.78}});
    pen.polyline({{0.64, 0.22}, {0.64, 0.78}});
    pen.polyline({{0.22, 0.36}, {0.78, 0.36}});
    pen.polyline({{0.22, 0.64}, {0.78, 0.64}});
    // Each loop leaves out the quarter that faces the middle.
    const double radius = 0.14;
    // The loops meet the sides exactly, as 0.22 + 0.14 is 0.36 and 0.78 - 0.14 is 0.64. Changing
    // the radius means moving the lines too. End angles go past 2 * pi where needed so that each
    // arc runs forwards through three quarters.
    pen.arc(0.22, 0.22, radius, pi / 2, 2 * pi);
    pen.arc(0.78, 0.22, radius, pi, 2.5 * pi);
    pen.arc(0.78, 0.78, radius, 1.5 * pi, 3 * pi);
    pen.arc(0.22, 0.78, radius, 0, 1.5 * pi);
}

void app(const Pen& pen) {
    pen.canvas.strokeRoundedRect(pen.rect(0.1, 0.1, 0.8, 0.8), pen.side() * 0.2, pen.color,
                                 {pen.line(), {}, 10});
}

using Shape = std::function<void(const Pen&, std::string_view)>;

// Built once, on the first call, and constant afterwards, so pointers to its entries stay valid.
// The transparent comparison lets find() take a string_view without building a string. Keys must
// not end in ".fill" or ".circle", since variantOf() strips those before the lookup.
const std::map<std::string, Shape, std::less<>>& shapes() {
    static const std::map<std::string, Shape, std::less<>> table{
        {"chevron.down", [](const Pen& p, std::string_view) { chevron(p, false); }},
        {"chevron.up", [](const Pen& p, std::string_view) { chevron(p, true); }},
        {"wifi", [](const Pen& p, std::string_view) { wifi(p); }},
        {"battery", battery},
        {"clock", [](const Pen& p, std::string_view) { clock(p); }},
        {"magnifyingglass", [](const Pen& p, std::string_view) { magnifier(p); }},
        {"gearshape", [](const Pen& p, std::string_view) { gear(p); }},
        {"lock", [](const Pen& p, std::string_view) { lock(p); }},
        {"tray", [](const Pen& p, std::string_view) { tray(p); }},
        {"menubar.rectangle", [](const Pen& p, std::string_view) { menubarRectangle(p); }},
        {"arrow.clockwise", [](const Pen& p, std::string_view) { arrowClockwise(p); }},
        {"arrow.down", [](const Pen& p, std::string_view) { arrow(p, 0.15, 0.85, 0.5); }},
        {"arrow.up.arrow.down",
         [](const Pen& p, std::string_view) {
             arrow(p, 0.85, 0.15, 0.3);
             arrow(p, 0.15, 0.85, 0.7);
         }},
        {"exclamationmark.triangle", [](const Pen& p, std::string_view) { triangle(p); }},
        {"exclamationmark", [](const Pen& p, std::string_view) { exclamation(p, p.color); }},
        {"accessibility", [](const Pen& p, std::string_view) { accessibilityFigure(p); }},
        {"keyboard", [](const Pen& p, std::string_view) { keyboard(p); }},
        {"speaker.wave.2", [](const Pen& p, std::string_view) { speaker(p); }},
        {"bolt.horizontal", [](const Pen& p, std::string_view) { bolt(p); }},
        {"bolt", [](const Pen& p, std::string_view) { bolt(p); }},
        {"sparkles", [](const Pen& p, std::string_view) { sparkles(p); }},
        {"video", [](const Pen& p, std::string_view) { video(p); }},
        {"switch.2", [](const Pen& p, std::string_view) { switches(p); }},
        {"xmark", [](const Pen& p, std::string_view) { cross(p); }},
        {"gamecontroller", [](const Pen& p, std::string_view) { controller(p); }},
        {"rectangle.expand.vertical", [](const Pen& p, std::string_view) { expandVertical(p); }},
        {"checkmark", [](const Pen& p, std::string_view) { checkmark(p); }},
        {"command", [](const Pen& p, std::string_view) { command(p); }},
        {"app", [](const Pen& p, std::string_view) { app(p); }},
    };
    return table;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

struct Variant {
    std::string_view base;
    bool inCircle = false;
    bool filled = false;
};

// The order matters: ".fill" comes last in a name, so it must go before ".circle" can be seen.
// "xmark.circle.fill" becomes "xmark" with both flags set. The base is a view into the given name
// and is valid only as long as that text is.
Variant variantOf(std::string_view name) {
    Variant variant{name};
    if (endsWith(variant.base, ".fill")) {
        variant.filled = true;
        variant.base.remove_suffix(5);
    }
    if (endsWith(variant.base, ".circle")) {
        variant.inCircle = true;
        variant.base.remove_suffix(7);
    }
    return variant;
}

const Shape* shapeFor(std::string_view base) {
    const auto& table = shapes();
    if (auto exact = table.find(base); exact != table.end()) {
        return &exact->second;
    }
    // "battery.75percent" draws as a battery, "bolt.horizontal" as a bolt.
    for (const auto& [prefix, shape] : table) {
        // The added dot keeps whole parts together, so "apple" does not match "app". Keys come in
        // sorted order, so where one key extends another the shorter wins here:
        // "exclamationmark.triangle.x" draws as "exclamationmark". The longer key is reached only
        // by an exact match.
        if (base.starts_with(prefix + ".")) {
            return &shape;
        }
    }
    return nullptr;
}

}  // namespace

// Uses the same two steps as paint(), so it answers true exactly for the names that paint() does
// not draw as the lettered frame.
bool SymbolPainter::hasShape(std::string_view name) {
    return shapeFor(variantOf(name).base) != nullptr;
}

void SymbolPainter::paint(Canvas& canvas, std::string_view name, const Rect& box,
                          const Color& color) {
    const Variant variant = variantOf(name);
    const Shape* shape = shapeFor(variant.base);
    if (!shape) {
        canvas.strokeRoundedRect(box.insetBy(box.width * 0.08, box.height * 0.08), box.width * 0.2,
                                 color, {std::max(1.0, box.width * 0.07), {}, 10});
        const std::string letter = name.empty() ? "?" : std::string(name.substr(0, 1));
        canvas.drawTextLine(
            letter, Rect(box.x, box.midY() - box.height * 0.35, box.width, box.height * 0.7),
            platform::Font::system(box.height * 0.55), color, platform::TextAlignment::center);
        return;
    }
    if (!variant.inCircle) {
        (*shape)(Pen{canvas, box, color, variant.filled}, variant.base);
        return;
    }
    const Rect inner = box.insetBy(box.width * 0.22, box.height * 0.22);
    // In a circle, ".fill" applies to the disc and not to the symbol, so both pens are made
    // unfilled. The disc has to be painted first, with the symbol in white to stand out on it.
    if (variant.filled) {
        canvas.fillEllipse(box, color);
        (*shape)(Pen{canvas, inner, Color::white(), false, 1.5}, variant.base);
    } else {
        canvas.strokeEllipse(box.insetBy(0.5, 0.5), color, std::max(1.0, box.width * 0.07));
        (*shape)(Pen{canvas, inner, color, false, 1.5}, variant.base);
    }
}

}  // namespace quorvane::sim
