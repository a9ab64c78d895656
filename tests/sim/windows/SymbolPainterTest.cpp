/*
 * Draws each listed symbol into a small bitmap and checks that ink lies where its shape should
 * have it and nowhere it should not. Each case carries probes, rectangles in unit coordinates that
 * ask for tint, a white cut-out or nothing; the pixels whose centres fall inside are sorted by
 * colour thresholds and counted. Probing areas rather than comparing whole pictures leaves room
 * for small differences in antialiasing. A final test covers names without a symbol.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/windows/Bitmap.h"
#include "sim/windows/Canvas.h"
#include "sim/windows/SimGraphics.h"
#include "sim/windows/SymbolPainter.h"

namespace quorvane::sim::test {
namespace {

// The symbols are drawn 16 points square, the size buttons and labels show them at.
constexpr int side = 16;
// Pure blue has no red or green, so the tint can be told from white by those two channels alone.
const platform::Color symbolTint{0, 0, 1, 1};

// What a part of the symbol's box must show. The part is in unit coordinates of the box (0, 0
// its top-left corner, 1 its side); a pixel belongs to it when its centre does.
struct Probe {
    // The three are judged differently: tint and knockout need one matching pixel in the part,
    // nothing needs every pixel to match.
    enum class Shows { tint, knockout, nothing };
    Shows shows;
    double u, v, width, height;
};

constexpr Probe ink(double u, double v, double w, double h) {
    return {Probe::Shows::tint, u, v, w, h};
}
// The white cut-out of a filled variant.
constexpr Probe knockout(double u, double v, double w, double h) {
    return {Probe::Shows::knockout, u, v, w, h};
}
constexpr Probe blank(double u, double v, double w, double h) {
    return {Probe::Shows::nothing, u, v, w, h};
}

// Premultiplied ARGB, as cairo leaves it.
int alphaOf(std::uint32_t pixel) {
    return static_cast<int>(pixel >> 24);
}
int redOf(std::uint32_t pixel) {
    return static_cast<int>((pixel >> 16) & 0xff);
}
int greenOf(std::uint32_t pixel) {
    return static_cast<int>((pixel >> 8) & 0xff);
}
int blueOf(std::uint32_t pixel) {
    return static_cast<int>(pixel & 0xff);
}
// Values are premultiplied, so a pixel half covered by the tint has both alpha and blue near 128.
// Anything covered less counts as faint ink, not as tint.
bool isTint(std::uint32_t pixel) {
    return alphaOf(pixel) >= 128 && redOf(pixel) < 40 && greenOf(pixel) < 40 &&
           blueOf(pixel) >= 128;
}
// Blue is left out because tint and white are both full in it. Over the tint, white has to cover
// about 63% of a pixel to bring red and green to 160. No pixel can pass as tint and white at once.
bool isWhite(std::uint32_t pixel) {
    return alphaOf(pixel) >= 128 && redOf(pixel) >= 160 && greenOf(pixel) >= 160;
}

// The picture as text, for the failure message: '#' the tint, 'o' white, '+' faint ink.
std::string asText(const Bitmap& picture) {
    std::string text;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint32_t pixel = picture.pixel(x, y);
            // Uses the same thresholds as the probes, so a dot marks exactly the pixels that a
            // blank probe accepts.
            text += isWhite(pixel) ? 'o' : isTint(pixel) ? '#' : alphaOf(pixel) >= 40 ? '+' : '.';
        }
        text += '\n';
    }
    return text;
}

// How many pixels of the probe's part show what it asks for, and how many it has.
std::pair<int, int> count(const Bitmap& picture, const Probe& probe) {
    int matching = 0;
    int pixels = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Pixel 6 has its centre at 6.5 / 16 = 0.406, so a part from 0.4 to 0.6 covers columns
            // 6 to 9. The far edge is excluded, so parts that touch do not share a pixel. A part
            // thinner than 1/16 can fall between two centres and hold no pixel at all.
            const double u = (x + 0.5) / side;
            const double v = (y + 0.5) / side;
            if (u < probe.u || u >= probe.u + probe.width || v < probe.v ||
                v >= probe.v + probe.height) {
                continue;
            }
            ++pixels;
            const std::uint32_t pixel = picture.pixel(x, y);
            switch (probe.shows) {
                case Probe::Shows::tint:
                    matching += isTint(pixel) ? 1 : 0;
                    break;
                case Probe::Shows::knockout:
                    matching += isWhite(pixel) ? 1 : 0;
                    break;
                case Probe::Shows::nothing:
                    // Tolerates the faint fringe of a neighbouring stroke, up to about 15%
                    // coverage.
                    matching += alphaOf(pixel) < 40 ? 1 : 0;
                    break;
            }
        }
    }
    return {matching, pixels};
}

struct SymbolCase {
    std::string name;
    std::vector<Probe> probes;
    // GoogleTest finds this function by argument-dependent lookup and prints the name for a
    // failing case in place of the object's raw bytes.
    friend void PrintTo(const SymbolCase& c, std::ostream* out) { *out << c.name; }
};

class SymbolTest : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(SymbolTest, IsInTheCatalogueAndHasInkWhereItsShapeIs) {
    const SymbolCase& c = GetParam();
    SimGraphics graphics;
    const auto image = graphics.symbolImage(c.name);
    // Has to stop the test here, because the image is dereferenced from the next line on.
    ASSERT_TRUE(image) << "not in the catalogue";
    EXPECT_EQ(image->name(), c.name);
    EXPECT_EQ(image->kind(), platform::Image::Kind::symbol);
    // Being in the catalogue is not enough: a name can be known there and still have no shape of
    // its own.
    EXPECT_TRUE(SymbolPainter::hasShape(c.name)) << "drawn as a lettered square";

    Bitmap picture(side, side);
    {
        // The canvas lives in its own block so that it is gone, and its drawing finished, before
        // the pixels are read.
        Canvas canvas(picture);
        canvas.drawImage(*image, Rect(0, 0, side, side), platform::ImageScaling::proportionallyDown,
                         symbolTint);
    }
    // Made once and added to the messages, so that a failure shows the whole drawing next to the
    // place that failed.
    const std::string shown = asText(picture);
    for (const Probe& probe : c.probes) {
        const auto [matching, pixels] = count(picture, probe);
        // Without this a blank probe that covers no pixel would pass, with 0 matching of 0.
        ASSERT_GT(pixels, 0) << "a probe without pixels";
        const std::string where =
            "at (" + std::to_string(probe.u) + ", " + std::to_string(probe.v) + ")\n" + shown;
        // A stroke may cross only part of an ink probe, so a single pixel is enough there. An
        // empty area has to be empty throughout.
        if (probe.shows == Probe::Shows::nothing) {
            EXPECT_EQ(matching, pixels) << "ink where the shape has none " << where;
        } else {
            EXPECT_GT(matching, 0) << "no ink where the shape is " << where;
        }
    }
    // Everything solid is in the tint, or the white of a cut-out.
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const std::uint32_t pixel = picture.pixel(x, y);
            // Mixing blue with white raises red and green equally and never above blue: half of
            // each gives (128, 128, 255). A red pixel breaks the first check and a yellow one the
            // second. Fainter pixels are left out.
            if (alphaOf(pixel) >= 200) {
                EXPECT_EQ(redOf(pixel), greenOf(pixel)) << "(" << x << "," << y << ")\n" << shown;
                EXPECT_GE(blueOf(pixel), redOf(pixel)) << "(" << x << "," << y << ")\n" << shown;
            }
        }
    }
}

// The symbols the layout editor shows.
INSTANTIATE_TEST_SUITE_P(
    EditorSymbols, SymbolTest,
    ::testing::Values(
        SymbolCase{"tray",
                   {ink(0.3, 0.12, 0.4, 0.1), ink(0.3, 0.8, 0.4, 0.08), ink(0.4, 0.58, 0.2, 0.08),
                    blank(0.35, 0.3, 0.3, 0.15), blank(0.25, 0.7, 0.5, 0.08)}},
        SymbolCase{"lock",
                   {ink(0.3, 0.6, 0.4, 0.25), ink(0.4, 0.18, 0.2, 0.1), blank(0.4, 0.32, 0.2, 0.1),
                    blank(0, 0, 0.2, 0.4)}},
        SymbolCase{
            "lock.circle.fill",
            {ink(0.1, 0.4, 0.12, 0.2), knockout(0.4, 0.55, 0.2, 0.15), blank(0, 0, 0.1, 0.1)}},
        SymbolCase{"arrow.clockwise",
                   {ink(0.1, 0.4, 0.1, 0.2), ink(0.4, 0.8, 0.2, 0.08), ink(0.6, 0.1, 0.25, 0.2),
                    blank(0.35, 0.35, 0.3, 0.3), blank(0.05, 0.05, 0.2, 0.15)}},
        SymbolCase{"exclamationmark.triangle.fill",
                   {ink(0.1, 0.8, 0.15, 0.08), knockout(0.45, 0.3, 0.1, 0.25),
                    blank(0, 0, 0.3, 0.3), blank(0.7, 0, 0.3, 0.3)}},
        SymbolCase{"exclamationmark.circle",
                   {ink(0, 0.4, 0.1, 0.2), ink(0.42, 0.38, 0.16, 0.15), blank(0.15, 0.4, 0.2, 0.2),
                    blank(0.65, 0.4, 0.2, 0.2)}},
        SymbolCase{"command",
                   {ink(0.02, 0.02, 0.2, 0.2), ink(0.78, 0.02, 0.2, 0.2), ink(0.02, 0.78, 0.2, 0.2),
                    ink(0.78, 0.78, 0.2, 0.2), ink(0.3, 0.42, 0.1, 0.16),
                    blank(0.42, 0.42, 0.16, 0.16), blank(0.42, 0, 0.16, 0.12)}},
        SymbolCase{"accessibility",
                   {ink(0, 0.4, 0.08, 0.2), ink(0.42, 0.16, 0.16, 0.12), ink(0.25, 0.34, 0.5, 0.08),
                    blank(0.12, 0.45, 0.15, 0.15), blank(0.73, 0.45, 0.15, 0.15)}},
        SymbolCase{"menubar.rectangle",
                   {ink(0.2, 0.22, 0.6, 0.1), ink(0.3, 0.7, 0.4, 0.08),
                    blank(0.25, 0.45, 0.5, 0.15), blank(0, 0, 1, 0.12)}},
        SymbolCase{"arrow.up.arrow.down",
                   {ink(0.25, 0.45, 0.1, 0.3), ink(0.65, 0.2, 0.1, 0.3), ink(0.15, 0.2, 0.3, 0.1),
                    ink(0.55, 0.65, 0.3, 0.1), blank(0.8, 0.05, 0.15, 0.15),
                    blank(0.05, 0.8, 0.15, 0.15)}},
        SymbolCase{"rectangle.expand.vertical",
                   {ink(0.2, 0.36, 0.6, 0.06), ink(0.45, 0, 0.1, 0.2), ink(0.45, 0.8, 0.1, 0.2),
                    blank(0.2, 0.45, 0.2, 0.1), blank(0, 0, 0.25, 0.25)}},
        SymbolCase{"arrow.down.circle",
                   {ink(0, 0.4, 0.1, 0.2), ink(0.45, 0.35, 0.1, 0.2), blank(0.2, 0.3, 0.15, 0.3),
                    blank(0.65, 0.3, 0.15, 0.3)}}),
    [](const ::testing::TestParamInfo<SymbolCase>& tested) {
        // GoogleTest allows only letters, digits and underscores in these names, so
        // "lock.circle.fill" becomes "lock_circle_fill". Two symbols that differ only in a dot and
        // an underscore would collide.
        std::string name = tested.param.name;
        for (char& c : name) {
            c = c == '.' ? '_' : c;
        }
        return name;
    });

TEST(SymbolCatalogueTest, ANameItDoesNotKnowIsNoImage) {
    SimGraphics graphics;
    EXPECT_FALSE(graphics.symbolImage("lock.open.trianglebadge"));
    EXPECT_FALSE(graphics.symbolImage(""));
}

}  // namespace
}  // namespace quorvane::sim::test
