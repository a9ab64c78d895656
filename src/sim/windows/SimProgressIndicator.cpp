/*
 * Gives a progress indicator its natural size: a spinner is a square whose side follows the
 * control size, a bar has a fixed height and a flexible width.
 */
#include "sim/windows/SimProgressIndicator.h"

namespace quorvane::sim {
namespace {

double spinnerSide(platform::ControlSize size) {
    switch (size) {
        case platform::ControlSize::mini:
            return 10;
        case platform::ControlSize::small:
            return 16;
        case platform::ControlSize::regular:
        case platform::ControlSize::large:
            return 32;
    }
    // Reached only when no case above matches.
    return 32;
}

}  // namespace

Size SimProgressIndicator::measureContent(double widthLimit) const {
    (void)widthLimit;
    if (style_ == Style::spinning) {
        const double side = spinnerSide(size_);
        return {side, side};
    }
    return {100, size_ == platform::ControlSize::regular ? 20.0 : 12.0};
}

AxisRange SimProgressIndicator::naturalWidth() const {
    if (style_ == Style::spinning) {
        return AxisRange::fixed(spinnerSide(size_));
    }
    // Minimum, ideal and maximum: a bar may shrink to nothing and fill whatever width is offered.
    return {0, 100, platform::unlimited};
}

}  // namespace quorvane::sim
