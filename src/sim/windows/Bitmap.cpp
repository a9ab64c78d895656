/*
 * Converts between a picture's 32-bit pixels and PNG bytes in memory, with cairo doing the coding
 * through stream callbacks. Encoding lends the pixel array to a cairo surface, while decoding
 * copies cairo's rows into a new bitmap. Both directions use cairo's ARGB32 layout, in which
 * colours are already multiplied by alpha. Surfaces are owned by a smart pointer, so they are
 * released when an error is thrown too.
 */
#include "sim/windows/Bitmap.h"

#include <cairo.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace quorvane::sim {
namespace {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// The closure is the string given to the write call. cairo may deliver the file in several pieces,
// so each is appended.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

struct Reader {
    std::string_view bytes;
    std::size_t offset = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<Reader*>(closure);
    // The offset never passes the size, so the subtraction cannot wrap. Data that ends early
    // becomes a read error, which decodePng() reports as not a PNG.
    if (reader->bytes.size() - reader->offset < length) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(data, reader->bytes.data() + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Bitmap::Bitmap(int width, int height) : width_(width), height_(height) {
    // Checked before the allocation, where a negative side would turn into a huge size.
    // decodePng() also builds its result here, so a PNG with too long a side is refused with this
    // exception.
    if (width < 1 || height < 1 || width > maximumSide || height > maximumSide) {
        throw std::invalid_argument("a picture of " + std::to_string(width) + "x" +
                                    std::to_string(height) + " pixels cannot be made");
    }
    // The sides are widened before multiplying, so the product is not computed in int. Zero is a
    // fully transparent pixel.
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
}

std::string Bitmap::encodePng() const {
    // cairo only reads the pixels to encode them.
    Surface surface(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels_.data())),
        CAIRO_FORMAT_ARGB32, width_, height_, stride()));
    std::string png;
    if (cairo_surface_write_to_png_stream(surface.get(), appendBytes, &png) !=
        CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("the picture could not be encoded as PNG");
    }
    return png;
}

Bitmap Bitmap::decodePng(std::string_view png) {
    Reader reader{png};
    Surface surface(cairo_image_surface_create_from_png_stream(readBytes, &reader));
    // cairo reports failure through the status of the surface it returns, not through a null
    // pointer.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("not a PNG picture");
    }
    const int width = cairo_image_surface_get_width(surface.get());
    const int height = cairo_image_surface_get_height(surface.get());
    const cairo_format_t format = cairo_image_surface_get_format(surface.get());
    // The copy below reads four bytes per pixel, which would misread other formats.
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
        throw std::runtime_error("a PNG picture in an unexpected pixel format");
    }
    Bitmap bitmap(width, height);
    // cairo requires a flush before its pixel memory is read directly.
    cairo_surface_flush(surface.get());
    const unsigned char* source = cairo_image_surface_get_data(surface.get());
    const int sourceStride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        // The stride is in bytes and may include padding, so each row is found by it, while the
        // bitmap's own rows follow one another without gaps.
        const auto* row = reinterpret_cast<const std::uint32_t*>(source + y * sourceStride);
        for (int x = 0; x < width; ++x) {
            // In RGB24 the top byte is undefined, so it is set to opaque: 0x00336699 becomes
            // 0xFF336699. ARGB32 pixels are copied unchanged.
            const std::uint32_t value = row[x];
            bitmap.pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)] =
                format == CAIRO_FORMAT_RGB24 ? (value | 0xFF000000u) : value;
        }
    }
    return bitmap;
}

}  // namespace quorvane::sim
