#include "base/Text.h"

#include <gtest/gtest.h>

#include "base/Uuid.h"

namespace quorvane {
namespace {

TEST(TextTest, TrimmedRemovesUnicodeWhiteSpaceOnly) {
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"  Wi-Fi \n", "Wi-Fi"},
        {"\t\r\n\v\f", ""},
        {"", ""},
        {"a b", "a b"},
        {"\u3000全角\u00a0", "全角"},
        {"\u2028x\u2029", "x"},
        {"\u0085\u1680\u2007\u202f\u205fx y\u2000", "x y"},
        // Zero-width space, the byte-order mark and the Mongolian vowel separator are not
        // white space in Unicode.
        {"\u200bx\ufeff", "\u200bx\ufeff"},
        {"\u180ex", "\u180ex"},
        // Ill-formed bytes are kept.
        {" \xff ", "\xff"},
        {"\xc2 x", "\xc2 x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::trimmed(c.input), c.expected) << testing::PrintToString(c.input);
    }
}

// Numeric is Unicode's Numeric_Type other than None: decimal digits of every script, other
// digits and numerals, and ideographs with a numeric value.
TEST(TextTest, IsAllNumericFollowsUnicodeNumericType) {
    struct Case {
        const char* input;
        bool numeric;
    };
    const Case cases[] = {
        {"12", true},
        {"０１２", true},                // fullwidth
        {"٣", true},                     // Arabic-Indic
        {"²", true},                     // superscript
        {"½", true},                     // vulgar fraction
        {"Ⅻ", true},                     // Roman numeral
        {"十二", true},                  // ideographs
        {"廿卅", true},                  // twenty, thirty
        {"壹貳", true},                  // financial one, two
        {"\u1c40\u1c49", true},          // Lepcha
        {"\u1b50\u1b59", true},          // Balinese
        {"\u1a80\u1a90", true},          // Tai Tham (Hora, Tham)
        {"\uabf0\uabf9", true},          // Meetei Mayek
        {"\U00011066\U0001106f", true},  // Brahmi
        {"", true},
        {"12a", false},
        {"1 2", false},
        {"-1", false},
        {"1.5", false},
        {"中", false},
        {"\xb2", false},       // a lone continuation byte, not "²"
        {"1\xe4\xb8", false},  // truncated sequence
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::isAllNumeric(c.input), c.numeric) << testing::PrintToString(c.input);
    }
}

TEST(TextTest, CharacterCountCountsEachIllFormedSequenceOnce) {
    struct Case {
        const char* input;
        std::size_t count;
    };
    const Case cases[] = {
        {"", 0},
        {"AÉ中", 3},
        {"\U0001f600", 1},
        {"\xe4\xb8", 1},      // a truncated sequence
        {"\xff\xfe", 2},      // bytes that never start one
        {"\xc0\x80", 2},      // overlong
        {"\xed\xa0\x80", 3},  // an encoded surrogate
        {"a\xe4\xb8\xad\x80"
         "b",
         4},  // 中 then a stray continuation byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::characterCount(c.input), c.count) << testing::PrintToString(c.input);
    }
}

TEST(TextTest, QuotedExcerptIsShortAndEscapesWhatIsNotPrintableText) {
    struct Case {
        std::string input;
        std::size_t limit;
        std::string expected;
    };
    const Case cases[] = {
        {"Wi-Fi", 80, "\"Wi-Fi\""},
        {"", 80, "\"\""},
        {"say \"hi\" \\o/", 80, "\"say \\\"hi\\\" \\\\o/\""},
        {"a\nb\x1b\x7f", 80, "\"a\\x0ab\\x1b\\x7f\""},
        // Ill-formed UTF-8, byte by byte; well-formed characters as they are.
        {"\xff\xe4\xb8 中\xc0\x80", 80, "\"\\xff\\xe4\\xb8 中\\xc0\\x80\""},
        // C1 controls are escaped too.
        {"x\u0085y", 80, "\"x\\xc2\\x85y\""},
        // Counted in characters: the limit itself fits, one more is cut.
        {"中文字", 3, "\"中文字\""},
        {"中文字符", 3, "\"中文字\"\u2026"},
        {std::string(10'000'000, 'x'), 80, "\"" + std::string(80, 'x') + "\"\u2026"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::quotedExcerpt(c.input, c.limit), c.expected)
            << testing::PrintToString(c.input.substr(0, 40));
    }
}

TEST(TextTest, PathsAndCase) {
    EXPECT_EQ(text::lastPathComponent("/Applications/Example.app/Contents/MacOS/Example"),
              "Example");
    EXPECT_EQ(text::lastPathComponent("/Applications/Example.app/"), "Example.app");
    EXPECT_EQ(text::lastPathComponent("plain"), "plain");
    EXPECT_EQ(text::lowercased("Com.Apple.ÉX"), "com.apple.Éx");
    EXPECT_TRUE(text::equalsIgnoringCase("SpotLight", "spotlight"));
}

TEST(UuidTest, UpperCaseVersionFourText) {
    std::mt19937_64 engine(7);
    const auto first = uuidString(engine);
    EXPECT_TRUE(isUuidString(first)) << first;
    EXPECT_EQ(first[14], '4');
    EXPECT_NE(first, uuidString(engine));
    EXPECT_TRUE(isUuidString(randomUuidString()));
    EXPECT_NE(randomUuidString(), randomUuidString());
    EXPECT_FALSE(isUuidString("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));
}

}  // namespace
}  // namespace quorvane
