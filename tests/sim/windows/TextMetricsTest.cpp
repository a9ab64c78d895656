/*
 * Pins down text widths, line heights and wrapping as exact numbers, which layout results
 * elsewhere build on. The widths come from a fixed table scaled by font size, so they do not vary
 * with the machine's fonts.
 */
#include "sim/windows/TextMetrics.h"

#include <gtest/gtest.h>

namespace quorvane::sim::test {
namespace {

const platform::Font body = platform::Font::body();

TEST(TextMetricsTest, MeasuresFromTheTableWhateverFontsThereAre) {
    EXPECT_EQ(TextMetrics::width("", body), 0);
    // The sum is 34.203, and widths are rounded up to whole points.
    EXPECT_EQ(TextMetrics::width("Done", body), 35) << "13 x (0.770 + 0.612 + 0.634 + 0.615)";
    EXPECT_GT(TextMetrics::width("Done", platform::Font::headline()),
              TextMetrics::width("Done", body));
    EXPECT_EQ(TextMetrics::width("\xE4\xB8\xAD\xE6\x96\x87", body), 26) << "two wide characters";
    EXPECT_EQ(TextMetrics::width("\xFF", body), 9) << "an invalid byte counts as a character";
    EXPECT_EQ(TextMetrics::lineHeight(body), 16);
}

TEST(TextMetricsTest, WrapsAtSpacesAndInsideWordsOnlyWhenTheyAreTooLong) {
    struct Case {
        const char* text;
        double width;
        int maximumLines;
        std::vector<std::string> lines;
    };
    // A maximum of 0 lines means no limit. With a limit, the last line kept ends in an ellipsis,
    // and empty text still gives one empty line.
    const Case cases[] = {
        {"Open at login", 1000, 0, {"Open at login"}},
        {"Open at login", 60, 0, {"Open at", "login"}},
        {"first\nsecond", 1000, 0, {"first", "second"}},
        {"Unbreakable", 30, 0, {"Unb", "reak", "able"}},
        {"one two three four", 40, 2, {"one", "two\xE2\x80\xA6"}},
        {"", 100, 0, {""}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(TextMetrics::wrap(test.text, body, test.width, test.maximumLines), test.lines);
    }
}

}  // namespace
}  // namespace quorvane::sim::test
