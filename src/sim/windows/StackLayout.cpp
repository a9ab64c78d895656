/*
 * Turns a stack's settings and its children's size ranges into frames, and works out the size
 * ranges the stack reports for itself. arrange takes the padding off and hands the inner rectangle
 * to one function per orientation. Each of these settles a child's width before asking for its
 * height, because the height depends on the width. Lengths along a vertical or horizontal stack
 * come from distribute, and lengths across it from crossLength. widthRange and heightRange measure
 * with the same helpers, so changing a width rule in only one place makes measured heights
 * disagree with arranged ones.
 */
#include "sim/windows/StackLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane::sim {
namespace {

using Alignment = platform::StackView::Alignment;
using Orientation = platform::StackView::Orientation;

// Tolerance for lengths that are sums of doubles, so that a rounding error does not count as space
// to hand out or take away.
constexpr double epsilon = 1e-9;

// A child without a height function gets an all-zero range. Calling an empty std::function would
// throw.
AxisRange heightAt(const StackChild& child, double width) {
    return child.height ? child.height(width) : AxisRange{};
}

// Gaps lie between children only: three children with spacing 8 give 16. The check also keeps
// count - 1 from wrapping around when there are no children.
double spacingTotal(double spacing, std::size_t count) {
    return count > 1 ? spacing * static_cast<double>(count - 1) : 0;
}

// The result is negative when a centered or trailing child is longer than the space: length 120 in
// 100 gives -10 when centered, so the child sticks out equally at both ends.
double offsetFor(Alignment alignment, double available, double length) {
    switch (alignment) {
        case Alignment::center:
            return (available - length) / 2;
        case Alignment::trailing:
            return available - length;
        case Alignment::leading:
        case Alignment::fill:
            return 0;
    }
    return 0;
}

// Padding larger than the size leaves a length of zero instead of a negative one, while the origin
// still moves by the left and top padding.
Rect innerRect(const StackSettings& settings, Size size) {
    const platform::Padding& p = settings.padding;
    return {p.left, p.top, std::max(0.0, size.width - p.left - p.right),
            std::max(0.0, size.height - p.top - p.bottom)};
}

// Hands out `extra` in even shares, round by round, because a length that reaches its maximum
// leaves part of its share over. Two lengths of 10 with maxima 15 and infinity and 20 extra become
// 15 and 20 in the first round, and the remaining 5 makes the second one 25.
void grow(std::vector<double>& lengths, const std::vector<AxisRange>& ranges, double extra) {
    // A round either uses up the extra or brings at least one length to its maximum, so one round
    // more than there are lengths is enough. The bound also ends the loop if rounding leaves a
    // remainder.
    for (std::size_t round = 0; round <= lengths.size() && extra > epsilon; ++round) {
        std::size_t growable = 0;
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            growable += lengths[i] < ranges[i].max - epsilon ? 1 : 0;
        }
        // With every length at its maximum the rest of the space stays unused.
        if (growable == 0) {
            return;
        }
        // Fixed before the inner loop changes `extra`, so that the children's order does not
        // affect their shares.
        const double share = extra / static_cast<double>(growable);
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            if (lengths[i] < ranges[i].max - epsilon) {
                const double added = std::min(share, ranges[i].max - lengths[i]);
                lengths[i] += added;
                extra -= added;
            }
        }
    }
}

// Each length gives up the same fraction of its room above the minimum. Lengths 100 and 50 with
// minimums 40 and 30 have a capacity of 80, so a deficit of 40 gives the factor 0.5 and the
// lengths 70 and 40.
void shrink(std::vector<double>& lengths, const std::vector<AxisRange>& ranges, double deficit) {
    double capacity = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        capacity += std::max(0.0, lengths[i] - ranges[i].min);
    }
    // Nothing can shrink, so the lengths keep overflowing. Returning here also avoids a division
    // by zero.
    if (capacity <= epsilon) {
        return;
    }
    // The limit of 1 stops the lengths at their minimums when the deficit is larger than the
    // capacity.
    const double factor = std::min(1.0, deficit / capacity);
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        lengths[i] -= std::max(0.0, lengths[i] - ranges[i].min) * factor;
    }
}

struct Grid {
    // Must stay at least 1, since arrangeGrid steps through the children by this count.
    std::size_t columns = 1;
    double columnWidth = 0;
};

// Finds the most columns n for which n * minimum + (n - 1) * spacing fits the width, which is why
// spacing is added on both sides of the division. Width 320, minimum 100 and spacing 10 give 330 /
// 110 = 3 columns of (320 - 20) / 3 = 100.
Grid gridFor(const StackSettings& settings, double width) {
    // Without the lower limit, a minimum and a spacing of zero would divide by zero.
    const double minimum = std::max(settings.gridColumns.minimum, 1.0);
    Grid grid;
    grid.columns = static_cast<std::size_t>(
        std::max(1.0, std::floor((width + settings.spacing) / (minimum + settings.spacing))));
    grid.columnWidth = std::max(0.0, (width - spacingTotal(settings.spacing, grid.columns)) /
                                         static_cast<double>(grid.columns));
    // A maximum of zero or less means no limit. Capped columns stay packed to the left and leave
    // the rest of the row empty.
    if (settings.gridColumns.maximum > 0) {
        grid.columnWidth = std::min(grid.columnWidth, settings.gridColumns.maximum);
    }
    return grid;
}

// Widths are settled first, because each height range is asked for at the child's final width.
// Height that distribute cannot give to a child stays empty below the last one.
std::vector<Rect> arrangeVertical(const StackSettings& settings,
                                  const std::vector<StackChild>& children, const Rect& inner) {
    std::vector<double> widths;
    std::vector<AxisRange> heights;
    for (const StackChild& child : children) {
        widths.push_back(StackLayout::crossLength(child.width, inner.width, settings.alignment));
        heights.push_back(heightAt(child, widths.back()));
    }
    const auto lengths = StackLayout::distribute(
        heights, inner.height - spacingTotal(settings.spacing, children.size()));
    std::vector<Rect> frames;
    double y = inner.y;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const double x = inner.x + offsetFor(settings.alignment, inner.width, widths[i]);
        frames.emplace_back(x, y, widths[i], lengths[i]);
        y += lengths[i] + settings.spacing;
    }
    return frames;
}

// Width is shared between the children here, so distribute has to settle all widths before a
// child's height can be asked for.
std::vector<Rect> arrangeHorizontal(const StackSettings& settings,
                                    const std::vector<StackChild>& children, const Rect& inner) {
    std::vector<AxisRange> widthRanges;
    for (const StackChild& child : children) {
        widthRanges.push_back(child.width);
    }
    const auto widths = StackLayout::distribute(
        widthRanges, inner.width - spacingTotal(settings.spacing, children.size()));
    std::vector<Rect> frames;
    double x = inner.x;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const double height = StackLayout::crossLength(heightAt(children[i], widths[i]),
                                                       inner.height, settings.alignment);
        const double y = inner.y + offsetFor(settings.alignment, inner.height, height);
        frames.emplace_back(x, y, widths[i], height);
        x += widths[i] + settings.spacing;
    }
    return frames;
}

// Each child is measured and aligned against the whole inner rectangle, regardless of the others,
// so frames may overlap.
std::vector<Rect> arrangeOverlay(const StackSettings& settings,
                                 const std::vector<StackChild>& children, const Rect& inner) {
    std::vector<Rect> frames;
    for (const StackChild& child : children) {
        const double width = StackLayout::crossLength(child.width, inner.width, settings.alignment);
        const double height =
            StackLayout::crossLength(heightAt(child, width), inner.height, settings.alignment);
        frames.emplace_back(inner.x + offsetFor(settings.alignment, inner.width, width),
                            inner.y + offsetFor(settings.alignment, inner.height, height), width,
                            height);
    }
    return frames;
}

// Frames row by row; answers the total height of the rows through `height`.
std::vector<Rect> arrangeGrid(const StackSettings& settings,
                              const std::vector<StackChild>& children, const Rect& inner,
                              double* height = nullptr) {
    // Only the position and width of `inner` are used, never its height. heightRange relies on
    // this when it passes a height of zero.
    const Grid grid = gridFor(settings, inner.width);
    std::vector<Rect> frames;
    double y = inner.y;
    for (std::size_t rowStart = 0; rowStart < children.size(); rowStart += grid.columns) {
        const std::size_t rowEnd = std::min(children.size(), rowStart + grid.columns);
        double rowHeight = 0;
        for (std::size_t i = rowStart; i < rowEnd; ++i) {
            const double width =
                StackLayout::crossLength(children[i].width, grid.columnWidth, settings.alignment);
            // A grid child gets its ideal height and is not stretched to the row, so shorter
            // children end above the row's bottom.
            const double childHeight = heightAt(children[i], width).ideal;
            const double column = static_cast<double>(i - rowStart);
            frames.emplace_back(inner.x + column * (grid.columnWidth + settings.spacing) +
                                    offsetFor(settings.alignment, grid.columnWidth, width),
                                y, width, childHeight);
            rowHeight = std::max(rowHeight, childHeight);
        }
        // Row spacing is added only when another row follows, so the reported height ends at the
        // bottom of the last row.
        y += rowHeight + (rowEnd < children.size() ? settings.rowSpacing : 0);
    }
    if (height) {
        *height = y - inner.y;
    }
    return frames;
}

// Adds padding to a range along one axis.
AxisRange padded(AxisRange range, double padding) {
    return {range.min + padding, range.ideal + padding, range.max + padding};
}

// The largest minimum wins so that every child fits, and one unlimited child makes the result
// unlimited. No ranges give zeros.
AxisRange largest(const std::vector<AxisRange>& ranges) {
    AxisRange result;
    for (const AxisRange& range : ranges) {
        result.min = std::max(result.min, range.min);
        result.ideal = std::max(result.ideal, range.ideal);
        result.max = std::max(result.max, range.max);
    }
    return result;
}

// Gaps neither stretch nor shrink, so they count in full in all three values: two ranges of 10,
// 20, 30 with spacing 5 give 25, 45, 65.
AxisRange sum(const std::vector<AxisRange>& ranges, double spacing) {
    const double between = spacingTotal(spacing, ranges.size());
    AxisRange result{between, between, between};
    for (const AxisRange& range : ranges) {
        result.min += range.min;
        result.ideal += range.ideal;
        result.max += range.max;
    }
    return result;
}

}  // namespace

AxisRange constrained(AxisRange range, std::optional<double> min, std::optional<double> ideal,
                      std::optional<double> max) {
    if (min) {
        range.min = *min;
    }
    if (max) {
        range.max = *max;
        // A maximum set below the range's own minimum pulls that minimum down. A minimum that was
        // set too is kept, and the maximum is raised to it below: minimum 50 with maximum 30 gives
        // 50 for both.
        if (!min) {
            range.min = std::min(range.min, range.max);
        }
    }
    range.max = std::max(range.max, range.min);
    if (ideal) {
        range.ideal = *ideal;
    }
    // std::clamp needs its lower bound not to exceed the upper one, so this has to come after the
    // maximum is raised.
    range.ideal = std::clamp(range.ideal, range.min, range.max);
    return range;
}

// Starts from the ideal lengths and then grows or shrinks them, never both. The result can still
// add up to less or more than `available` once the maximums or minimums are reached.
std::vector<double> StackLayout::distribute(const std::vector<AxisRange>& ranges,
                                            double available) {
    std::vector<double> lengths;
    double total = 0;
    for (const AxisRange& range : ranges) {
        lengths.push_back(range.ideal);
        total += range.ideal;
    }
    if (available > total + epsilon) {
        grow(lengths, ranges, available - total);
    } else if (available < total - epsilon) {
        shrink(lengths, ranges, total - available);
    }
    return lengths;
}

double StackLayout::crossLength(const AxisRange& range, double available, Alignment alignment) {
    // Filling ignores the range's maximum; only a minimum larger than the space changes the
    // result.
    if (alignment == Alignment::fill) {
        return std::max(available, range.min);
    }
    if (range.isFlexible()) {
        return std::clamp(available, range.min, range.max);
    }
    // A range that cannot grow keeps its ideal if it fits. Minimum 20 and ideal 50 give 50 in a
    // space of 80, 30 in 30, and 20 in 10.
    return std::max(std::min(range.ideal, available), range.min);
}

std::vector<Rect> StackLayout::arrange(const StackSettings& settings,
                                       const std::vector<StackChild>& children, Size size) {
    const Rect inner = innerRect(settings, size);
    switch (settings.orientation) {
        case Orientation::vertical:
            return arrangeVertical(settings, children, inner);
        case Orientation::horizontal:
            return arrangeHorizontal(settings, children, inner);
        case Orientation::overlay:
            return arrangeOverlay(settings, children, inner);
        case Orientation::grid:
            return arrangeGrid(settings, children, inner);
    }
    return {};
}

AxisRange StackLayout::widthRange(const StackSettings& settings,
                                  const std::vector<StackChild>& children) {
    const double padding = settings.padding.left + settings.padding.right;
    std::vector<AxisRange> widths;
    for (const StackChild& child : children) {
        widths.push_back(child.width);
    }
    switch (settings.orientation) {
        case Orientation::vertical:
        case Orientation::overlay:
            return padded(largest(widths), padding);
        case Orientation::horizontal:
            return padded(sum(widths, settings.spacing), padding);
        case Orientation::grid: {
            if (children.empty()) {
                return AxisRange::fixed(padding);
            }
            const double minimum = settings.gridColumns.minimum;
            // The ideal width puts all children in one row at the minimum column width: five
            // children with minimum 100 and spacing 10 give 540. The smallest width is a single
            // column.
            const double oneRow = static_cast<double>(children.size()) * minimum +
                                  spacingTotal(settings.spacing, children.size());
            return {minimum + padding, oneRow + padding, std::numeric_limits<double>::infinity()};
        }
    }
    return {};
}

AxisRange StackLayout::heightRange(const StackSettings& settings,
                                   const std::vector<StackChild>& children, double width) {
    const double padding = settings.padding.top + settings.padding.bottom;
    const double inner = std::max(0.0, width - settings.padding.left - settings.padding.right);
    std::vector<AxisRange> heights;
    switch (settings.orientation) {
        case Orientation::vertical:
        case Orientation::overlay:
            for (const StackChild& child : children) {
                // The same width that arrangeVertical and arrangeOverlay choose for the child, so
                // wrapped text is measured as it will be placed.
                heights.push_back(
                    heightAt(child, crossLength(child.width, inner, settings.alignment)));
            }
            return padded(settings.orientation == Orientation::vertical
                              ? sum(heights, settings.spacing)
                              : largest(heights),
                          padding);
        case Orientation::horizontal: {
            std::vector<AxisRange> widths;
            for (const StackChild& child : children) {
                widths.push_back(child.width);
            }
            // Repeats the width sharing of arrangeHorizontal, since a different split would give
            // other heights.
            const auto lengths =
                distribute(widths, inner - spacingTotal(settings.spacing, children.size()));
            for (std::size_t i = 0; i < children.size(); ++i) {
                heights.push_back(heightAt(children[i], lengths[i]));
            }
            return padded(largest(heights), padding);
        }
        case Orientation::grid: {
            double rows = 0;
            // Runs the real grid arrangement for its total height alone and drops the frames.
            arrangeGrid(settings, children, Rect(0, 0, inner, 0), &rows);
            return AxisRange::fixed(rows + padding);
        }
    }
    return {};
}

}  // namespace quorvane::sim
