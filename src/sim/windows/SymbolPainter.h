#pragma once

// The platform's symbol images drawn as simple shapes (chevrons, Wi-Fi arcs, a battery, a
// clock, a lock, ...), so that pictures show what each symbol stands for. Variants ending in
// ".circle" or ".circle.fill" put the shape in a circle; ".fill" fills it. A name without a
// shape of its own is drawn as a rounded square with the name's first letter.

#include <string_view>

#include "base/Geometry.h"
#include "platform/Image.h"

namespace quorvane::sim {

class Canvas;

class SymbolPainter {
  public:
    static void paint(Canvas& canvas, std::string_view name, const Rect& box,
                      const platform::Color& color);
    // Whether the name (without its variant suffixes) has a shape of its own.
    static bool hasShape(std::string_view name);
};

}  // namespace quorvane::sim
