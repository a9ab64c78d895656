#pragma once

// A view that draws custom feedback from a list of shapes in its own coordinates: lines,
// rounded rectangles (filled, stroked or both; strokes lie inside the edge) and text. It takes
// no clicks unless told to.
//
// Main thread only.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Image.h"
#include "platform/View.h"

namespace quorvane::platform {

struct StrokeStyle {
    double width = 1;
    // Lengths of dashes and gaps in turn; empty for a solid line.
    std::vector<double> dash{};
    double miterLimit = 10;
    friend bool operator==(const StrokeStyle&, const StrokeStyle&) = default;
};

struct LineShape {
    Point from{};
    Point to{};
    Color color{};
    StrokeStyle stroke{};
    friend bool operator==(const LineShape&, const LineShape&) = default;
};

struct RoundedRectShape {
    Rect rect{};
    double cornerRadius = 0;
    std::optional<Color> fill{};
    std::optional<Color> strokeColor{};
    StrokeStyle stroke{};
    friend bool operator==(const RoundedRectShape&, const RoundedRectShape&) = default;
};

// One line of text whose top-left corner (in a flipped layer; bottom-left otherwise) is `at`.
struct TextShape {
    std::string text{};
    Point at{};
    Font font{};
    Color color{};
    friend bool operator==(const TextShape&, const TextShape&) = default;
};

using Shape = std::variant<LineShape, RoundedRectShape, TextShape>;

class DrawnLayer : public virtual View {
  public:
    virtual std::vector<Shape> shapes() const = 0;
    virtual void setShapes(std::vector<Shape> shapes) = 0;
};

}  // namespace quorvane::platform
