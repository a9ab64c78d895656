#pragma once

// A picture in memory: premultiplied ARGB pixels, one 32-bit word each, row by row, as cairo
// draws them; written to and read from PNG.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::sim {

class Bitmap {
  public:
    // The largest side a bitmap may have.
    static constexpr int maximumSide = 16384;

    // A transparent picture; throws std::invalid_argument for a side below 1 or above the
    // maximum.
    Bitmap(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    std::uint32_t pixel(int x, int y) const {
        return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                       static_cast<std::size_t>(x)];
    }
    std::uint32_t* data() { return pixels_.data(); }
    int stride() const { return width_ * 4; }

    std::string encodePng() const;
    friend bool operator==(const Bitmap&, const Bitmap&) = default;
    // Throws std::runtime_error when `png` is not a PNG picture.
    static Bitmap decodePng(std::string_view png);

  private:
    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace quorvane::sim
