/*
 * Holds the state of a progress indicator as plain values. Style and control size decide the
 * natural size, so setting either asks for a new layout; the value, its limits and the two flags
 * are stored without one. The limits are kept as given, and fraction() brings them and the value
 * together on reading.
 */
#pragma once

// A progress indicator of the simulated platform: a spinner of its control size, or a bar that
// stretches across the room it is given.

#include <algorithm>

#include "platform/Controls.h"
#include "sim/windows/SimView.h"

namespace quorvane::sim {

class SimProgressIndicator final : public SimView, public platform::ProgressIndicator {
  public:
    SimProgressIndicator() = default;

    ViewKind kind() const override { return ViewKind::progress; }

    Style style() const override { return style_; }
    void setStyle(Style style) override {
        style_ = style;
        setNeedsLayout();
    }
    platform::ControlSize controlSize() const override { return size_; }
    void setControlSize(platform::ControlSize size) override {
        size_ = size;
        setNeedsLayout();
    }
    bool isIndeterminate() const override { return indeterminate_; }
    void setIndeterminate(bool indeterminate) override { indeterminate_ = indeterminate; }
    double doubleValue() const override { return value_; }
    // Kept as given even outside the limits, so raising the maximum later makes a larger value
    // count.
    void setDoubleValue(double value) override { value_ = value; }
    double minValue() const override { return min_; }
    void setMinValue(double value) override { min_ = value; }
    double maxValue() const override { return max_; }
    void setMaxValue(double value) override { max_ = value; }
    bool isAnimating() const override { return animating_; }
    void startAnimation() override { animating_ = true; }
    void stopAnimation() override { animating_ = false; }

    // How far along a determinate indicator is, from 0 to 1.
    double fraction() const {
        // Equal or reversed limits answer 0, which avoids dividing by zero or by a negative span.
        // With limits 0 and 200, a value of 50 gives 0.25 and one of 250 is held at 1.
        return max_ > min_ ? std::clamp((value_ - min_) / (max_ - min_), 0.0, 1.0) : 0.0;
    }

  protected:
    Size measureContent(double widthLimit) const override;
    AxisRange naturalWidth() const override;

  private:
    Style style_ = Style::bar;
    platform::ControlSize size_ = platform::ControlSize::regular;
    bool indeterminate_ = true;
    double value_ = 0;
    double min_ = 0;
    double max_ = 100;
    bool animating_ = false;
};

}  // namespace quorvane::sim
