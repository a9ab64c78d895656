/*
 * Holds an optional image with its scaling and tint, and offers the image's own size to layout as
 * the content size.
 */
#pragma once

// An image view of the simulated platform, as large as its image unless laid out otherwise.

#include "platform/Controls.h"
#include "sim/windows/SimView.h"

namespace quorvane::sim {

class SimImageView final : public SimView, public platform::ImageView {
  public:
    explicit SimImageView(std::optional<platform::Image> image) : image_(std::move(image)) {}

    ViewKind kind() const override { return ViewKind::imageView; }

    std::optional<platform::Image> image() const override { return image_; }
    void setImage(std::optional<platform::Image> image) override {
        image_ = std::move(image);
        // The measured size comes from the image, so a new one makes the old layout stale. Scaling
        // and tint play no part in measuring, which is why their setters request no layout.
        setNeedsLayout();
    }
    platform::ImageScaling imageScaling() const override { return scaling_; }
    void setImageScaling(platform::ImageScaling scaling) override { scaling_ = scaling; }
    std::optional<platform::Color> contentTintColor() const override { return tint_; }
    void setContentTintColor(std::optional<platform::Color> color) override { tint_ = color; }

  protected:
    Size measureContent(double widthLimit) const override {
        (void)widthLimit;
        // The width limit is ignored: an image 200 wide reports 200 even under a limit of 100.
        // Without an image the content size is empty.
        return image_ ? image_->size() : Size{};
    }

  private:
    std::optional<platform::Image> image_;
    platform::ImageScaling scaling_ = platform::ImageScaling::proportionallyDown;
    std::optional<platform::Color> tint_;
};

}  // namespace quorvane::sim
