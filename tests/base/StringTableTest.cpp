#include "base/StringTable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace quorvane {
namespace {

TEST(StringTableTest, ParsesTheStringsSyntax) {
    const auto entries = StringTable::parse(R"(/* A comment. */
"plain" = "Hidden Items";
// line comment
"escaped"="Say \"hi\"\\\nnext\tline";
  "unicode" = "\U00e9\u4e2d";
)",
                                            "test");
    EXPECT_EQ(entries.at("plain"), "Hidden Items");
    EXPECT_EQ(entries.at("escaped"), "Say \"hi\"\\\nnext\tline");
    EXPECT_EQ(entries.at("unicode"), "é中");
}

TEST(StringTableTest, MalformedFilesNameTheLine) {
    struct Case {
        const char* contents;
        const char* message;
    };
    const Case cases[] = {
        {"\"a\" = \"b\"\n\"c\" = \"d\";", "test:2: expected ';'"},
        {"\"a\" = \"b;", "test:1: a quoted text is not closed"},
        {"\"a\" = \"b\";\n\"a\" = \"c\";", "test:2: a key appears twice"},
        {"/* open", "test:1: a comment is not closed"},
        {"\"a\" \"b\";", "test:1: expected '='"},
        {"\"a\" = \"\\q\";", "test:1: unknown escape \\q"},
    };
    for (const auto& c : cases) {
        try {
            StringTable::parse(c.contents, "test");
            ADD_FAILURE() << c.contents;
        } catch (const StringTableFormatError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(StringTableTest, MissingKeyShowsTheKey) {
    const StringTable table("en", {{"shelf.title", "Hidden Items"}});
    EXPECT_EQ(table.text("shelf.title"), "Hidden Items");
    EXPECT_EQ(table.text("shelf.nothing"), "shelf.nothing");
    EXPECT_EQ(table.format("shelf.nothing", {std::string("x")}), "shelf.nothing");
}

TEST(StringTableTest, Formats) {
    struct Case {
        const char* pattern;
        std::vector<FormatArgument> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"Step %ld of %ld: %@",
         {std::int64_t{2}, std::int64_t{5}, std::string("Wi-Fi")},
         "Step 2 of 5: Wi-Fi"},
        {"第 %1$ld 步，共 %2$ld 步：%3$@",
         {std::int64_t{2}, std::int64_t{5}, std::string("x")},
         "第 2 步，共 5 步：x"},
        {"%2$@ before %1$@", {std::string("a"), std::string("b")}, "b before a"},
        {"100%% of %d", {std::int64_t{-3}}, "100% of -3"},
        {"missing %@ and %@", {std::string("one")}, "missing one and %@"},
        {"odd %q stays", {}, "odd %q stays"},
        {"trailing %", {}, "trailing %"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatText(c.pattern, c.arguments), c.expected) << c.pattern;
    }
}

TEST(StringTableTest, ChoosesTheLocalisationFromThePreferredList) {
    const std::vector<std::string> available = {"en", "zh-Hans"};
    struct Case {
        std::vector<std::string> preferred;
        const char* chosen;
    };
    const Case cases[] = {
        {{"zh-Hans-CN", "en"}, "zh-Hans"},
        {{"zh_CN"}, "zh-Hans"},
        {{"zh"}, "zh-Hans"},
        {{"zh-Hant-TW", "en"}, "en"},
        {{"zh-TW"}, "en"},
        {{"fr", "zh-Hans"}, "zh-Hans"},
        {{"en-GB"}, "en"},
        {{"de"}, "en"},
        {{}, "en"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringTable::chooseLocalization(available, c.preferred), c.chosen)
            << testing::PrintToString(c.preferred);
    }
}

// The shipped tables: both load, hold the same keys, and every format takes the same arguments
// in both languages.
std::multiset<std::string> placeholders(const std::string& text) {
    static const std::regex placeholder(R"(%(\d+\$)?(l{0,2}d|@))");
    std::multiset<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) {
        found.insert((*it)[2].str() == "@" ? "text" : "integer");
    }
    return found;
}

TEST(StringTableTest, ShippedTablesAgree) {
    const std::string folder = std::string(QUORVANE_RESOURCE_DIR) + "/strings";
    EXPECT_THAT(StringTable::availableLocalizations(folder), testing::ElementsAre("en", "zh-Hans"));
    const auto english = StringTable::load(folder, {"en"});
    const auto chinese = StringTable::load(folder, {"zh-Hans-CN"});
    EXPECT_EQ(english.localization(), "en");
    EXPECT_EQ(chinese.localization(), "zh-Hans");
    std::set<std::string> englishKeys;
    std::set<std::string> chineseKeys;
    for (const auto& [key, text] : english.entries()) {
        englishKeys.insert(key);
        EXPECT_FALSE(text.empty()) << key;
        EXPECT_EQ(placeholders(text), placeholders(chinese.text(key))) << key;
    }
    for (const auto& [key, text] : chinese.entries()) {
        chineseKeys.insert(key);
    }
    EXPECT_EQ(englishKeys, chineseKeys);
    EXPECT_NE(english.text("shelf.title"), chinese.text("shelf.title"));
}

}  // namespace
}  // namespace quorvane
