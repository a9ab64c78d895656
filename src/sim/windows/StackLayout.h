#pragma once

// The stack layout the simulated platform performs: a pure function from the stack's settings,
// its children's size ranges and the stack's size to the children's frames. Frames are in the
// stack's own coordinates with the origin at its top-left corner (stacks are flipped).

#include <functional>
#include <vector>

#include "base/Geometry.h"
#include "platform/Containers.h"

namespace quorvane::sim {

// At least `min`, preferably `ideal`, at most `max` (which may be unlimited).
struct AxisRange {
    double min = 0;
    double ideal = 0;
    double max = 0;

    static AxisRange fixed(double length) { return {length, length, length}; }
    bool isFlexible() const { return max > ideal; }
    friend bool operator==(const AxisRange&, const AxisRange&) = default;
};

// The range after the view's own constraints: set values win, and the ideal stays between the
// minimum and the maximum.
AxisRange constrained(AxisRange range, std::optional<double> min, std::optional<double> ideal,
                      std::optional<double> max);

struct StackChild {
    AxisRange width;
    // The height range when the child is given this width (text wraps).
    std::function<AxisRange(double width)> height;
};

struct StackSettings {
    platform::StackView::Orientation orientation = platform::StackView::Orientation::vertical;
    platform::StackView::Alignment alignment = platform::StackView::Alignment::center;
    double spacing = 0;
    double rowSpacing = 0;
    platform::Padding padding;
    platform::StackView::GridColumns gridColumns;
};

class StackLayout {
  public:
    static std::vector<Rect> arrange(const StackSettings& settings,
                                     const std::vector<StackChild>& children, Size size);
    // The stack's own ranges, as a child of another stack.
    static AxisRange widthRange(const StackSettings& settings,
                                const std::vector<StackChild>& children);
    static AxisRange heightRange(const StackSettings& settings,
                                 const std::vector<StackChild>& children, double width);

    // Lengths for ranges sharing `available`: growing the flexible ones evenly (up to their
    // maximum) when there is room, shrinking the compressible ones in proportion to how far
    // they may shrink when there is not.
    static std::vector<double> distribute(const std::vector<AxisRange>& ranges, double available);
    // The length a child takes across a stack `available` long.
    static double crossLength(const AxisRange& range, double available,
                              platform::StackView::Alignment alignment);
};

}  // namespace quorvane::sim
