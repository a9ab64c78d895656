#include "base/Text.h"

#include <gtest/gtest.h>

#include "base/Uuid.h"

namespace quorvane {
namespace {

TEST(TextTest, Trimmed) {
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"  Wi-Fi \n", "Wi-Fi"},      {"\t\r\n", ""},         {"", ""}, {"a b", "a b"},
        {"\u3000全角\u00a0", "全角"}, {"\u2028x\u2029", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::trimmed(c.input), c.expected) << c.input;
    }
}

TEST(TextTest, IsAllNumeric) {
    struct Case {
        const char* input;
        bool numeric;
    };
    const Case cases[] = {
        {"12", true},   {"０１２", true}, {"٣", true},   {"²", true},    {"十二", true},
        {"12a", false}, {"1 2", false},   {"-1", false}, {"1.5", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::isAllNumeric(c.input), c.numeric) << c.input;
    }
}

TEST(TextTest, PathsAndCase) {
    EXPECT_EQ(text::lastPathComponent("/Applications/Example.app/Contents/MacOS/Example"),
              "Example");
    EXPECT_EQ(text::lastPathComponent("/Applications/Example.app/"), "Example.app");
    EXPECT_EQ(text::lastPathComponent("plain"), "plain");
    EXPECT_EQ(text::lowercased("Com.Apple.ÉX"), "com.apple.Éx");
    EXPECT_TRUE(text::equalsIgnoringCase("SpotLight", "spotlight"));
    EXPECT_EQ(text::characterCount("AÉ中"), 3u);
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
