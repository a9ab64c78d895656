/*
 * Checks the parser, the formatter and the choice of localisation on small inline inputs, then
 * holds the shipped tables against the source tree. That second part scans the sources for
 * looked-up keys and finds each one in both languages, with the placeholders its call can fill. It
 * rests on the scanner resolving every lookup, so the last tests run the scanner on miniature
 * sources, both those it must resolve and those it must report. Inputs mostly sit in tables of
 * cases, and a failing case prints its own input.
 */
#include "base/StringTable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "base/StringKeyScan.h"

namespace quorvane {

// GoogleTest finds this by argument-dependent lookup, which does not look into unnamed namespaces,
// so it has to stay outside the one below. The number printed is the zero-based index: `%1$@`
// shows as "argument 0 as text".
void PrintTo(const FormatPlaceholder& placeholder, std::ostream* out) {
    *out << "argument " << placeholder.argument
         << (placeholder.kind == FormatArgumentKind::text ? " as text" : " as integer");
}

namespace {

TEST(StringTableTest, ParsesTheStringsSyntax) {
    // In a raw literal the backslashes reach the parser as written, so it is the parser that
    // decodes the escapes here and not the C++ compiler.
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
            // Reached only when the parser accepts malformed contents. The failure is not fatal,
            // so the remaining cases still run.
            ADD_FAILURE() << c.contents;
        } catch (const StringTableFormatError& error) {
            // Both sides are C strings, so EXPECT_EQ would compare their addresses instead of
            // their characters.
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(StringTableTest, MissingKeyShowsTheKey) {
    const StringTable table("en", {{"shelf.title", "Hidden Items"}});
    EXPECT_EQ(table.text("shelf.title"), "Hidden Items");
    // A missing key is no error: it comes back as its own text, from `format` too, where the
    // argument goes unused. Later tests therefore call `contains` to tell a missing key from a
    // real text.
    EXPECT_EQ(table.text("shelf.nothing"), "shelf.nothing");
    EXPECT_EQ(table.format("shelf.nothing", {std::string("x")}), "shelf.nothing");
}

TEST(StringTableTest, Formats) {
    struct Case {
        const char* pattern;
        std::vector<FormatArgument> arguments;
        const char* expected;
    };
    // Plain placeholders take the arguments in order, numbered ones count from 1, and what cannot
    // be filled stays as written. A refused position uses up no argument: after
    // `%99999999999999999999$@` the plain `%@` still gets "a". The position 2^64 + 1 would wrap
    // round to 1 in 64 bits and wrongly show "a", so the overflow has to be noticed while the
    // digits are read.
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
        {"%i, %u, %lu, %lld, %llu",
         {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, std::int64_t{4}, std::int64_t{5}},
         "1, 2, 3, 4, 5"},
        {"%lll stays", {std::int64_t{1}}, "%lll stays"},
        {"%5d stays", {std::int64_t{1}}, "%5d stays"},
        // Positions out of range are left as they are.
        {"%99999999999999999999$@ and %@", {std::string("a")}, "%99999999999999999999$@ and a"},
        {"%18446744073709551617$@", {std::string("a")}, "%18446744073709551617$@"},  // 2^64 + 1
        {"%0$@", {std::string("a")}, "%0$@"},
        {"%100$@", {std::string("a")}, "%100$@"},
        {"%99$@", {std::string("a")}, "%99$@"},
        {"%1$@%1$@", {std::string("a")}, "aa"},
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
    // The preferred list decides, in its own order: "fr" matches nothing, so "zh-Hans" after it is
    // taken. A region or an underscore does not matter, but the script does: "zh-TW" and
    // "zh-Hant-TW" must not get the simplified table. With no match, or an empty list, the result
    // is "en".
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

TEST(StringTableTest, PlaceholdersAreReadAsTheFormatterReadsThem) {
    using enum FormatArgumentKind;
    struct Case {
        const char* pattern;
        std::vector<FormatPlaceholder> placeholders;
    };
    // Placeholders come in the order of the text with zero-based indexes, so `%2$ld then %1$@`
    // gives 1 and then 0. There are no arguments to compare with here, hence `%99$@` counts as a
    // placeholder with index 98.
    const Case cases[] = {
        {"plain 100%% text", {}},
        {"%@ %d %i %u %ld %lu %lld %llu",
         {{0, text},
          {1, integer},
          {2, integer},
          {3, integer},
          {4, integer},
          {5, integer},
          {6, integer},
          {7, integer}}},
        {"%2$ld then %1$@", {{1, integer}, {0, text}}},
        {"%99$@", {{98, text}}},
        {"odd %q %5d %lll", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatPlaceholders(c.pattern), c.placeholders) << c.pattern;
    }
    // The formatter leaves these positions in the text, but reading the placeholders throws. A
    // shipped text with such a position thus fails the table tests below instead of passing as
    // plain text. The accepted range ends between 99 and 100.
    for (const char* pattern :
         {"%99999999999999999999$@", "%18446744073709551617$@", "%0$ld", "%100$@"}) {
        EXPECT_THROW(formatPlaceholders(pattern), StringTableFormatError) << pattern;
    }
}

// The shipped tables: both load and hold the same keys, every format takes the same arguments
// in both languages, and every key the code looks up is there with as many arguments as the
// code passes.
std::set<FormatPlaceholder> signature(const std::string& text) {
    // A set drops order and repeats, so a translation may move or repeat an argument: `%1$@ %2$ld`
    // and `%2$ld %1$@` have equal signatures. A different kind at the same index still makes them
    // differ.
    const auto found = formatPlaceholders(text);
    return {found.begin(), found.end()};
}

// Counts up to the highest index used, not the number of placeholders: `%1$@%1$@` takes 1
// argument, `%2$@` alone takes 2, and a plain text takes 0.
std::size_t argumentsTaken(const std::string& text) {
    std::size_t count = 0;
    for (const auto& placeholder : formatPlaceholders(text)) {
        count = std::max(count, placeholder.argument + 1);
    }
    return count;
}

class ShippedStringTablesTest : public testing::Test {
  protected:
    // Members are initialised in the order of declaration, so the folder must stay above the two
    // tables that are loaded from it.
    const std::string folder = std::string(QUORVANE_RESOURCE_DIR) + "/strings";
    const StringTable english = StringTable::load(folder, {"en"});
    // Asks with a region on purpose, so that loading also goes through the matching of
    // "zh-Hans-CN" to "zh-Hans".
    const StringTable chinese = StringTable::load(folder, {"zh-Hans-CN"});
};

TEST_F(ShippedStringTablesTest, TablesAgree) {
    EXPECT_THAT(StringTable::availableLocalizations(folder), testing::ElementsAre("en", "zh-Hans"));
    EXPECT_EQ(english.localization(), "en");
    EXPECT_EQ(chinese.localization(), "zh-Hans");
    std::set<std::string> englishKeys;
    std::set<std::string> chineseKeys;
    for (const auto& [key, text] : english.entries()) {
        englishKeys.insert(key);
        EXPECT_FALSE(text.empty()) << key;
        // If the Chinese table lacks the key, `text` returns the key itself and this comparison
        // still works. The comparison of the key sets at the end then reports the gap.
        EXPECT_EQ(signature(text), signature(chinese.text(key))) << key;
    }
    for (const auto& [key, text] : chinese.entries()) {
        chineseKeys.insert(key);
    }
    EXPECT_EQ(englishKeys, chineseKeys);
    // A Chinese file holding copies of the English texts would pass all the comparisons above;
    // this line catches it.
    EXPECT_NE(english.text("shelf.title"), chinese.text("shelf.title"));
}

TEST_F(ShippedStringTablesTest, EveryKeyTheCodeUsesIsInBothTables) {
    const auto scan = test::scanStringKeys(test::readSources(QUORVANE_SOURCE_DIR));
    // A lookup the scanner could not resolve has no entry in `uses`, so its key would go unchecked
    // below. That is why a single problem fails the test.
    EXPECT_THAT(scan.problems, testing::IsEmpty());
    std::set<std::string> keys;
    for (const auto& use : scan.uses) {
        keys.insert(use.key);
        for (const auto* table : {&english, &chinese}) {
            const auto where = use.place + ": " + use.key + " in " + table->localization();
            // Fatal, because `text` would hand back the key for a missing entry and the checks
            // below would then examine the key as if it were the text.
            ASSERT_TRUE(table->contains(use.key)) << where;
            const auto& text = table->text(use.key);
            if (use.lookup == test::StringKeyUse::Lookup::text) {
                // A `text` lookup passes no arguments, so a placeholder in the entry would be
                // shown to the user as it stands.
                EXPECT_THAT(formatPlaceholders(text), testing::IsEmpty()) << where;
            } else if (use.argumentCount) {
                // Reached only when the arguments are a braced list. With a vector the count is
                // unknown, and only the key's presence is checked.
                EXPECT_EQ(argumentsTaken(text), *use.argumentCount) << where;
            }
        }
    }
    // Each way of building a key is found: literals, prefix and raw value, prefix and error
    // code, prefix and table.
    EXPECT_THAT(keys, testing::IsSupersetOf({"editor.layoutAccess.title", "layout.error.busy",
                                             "layout.plan.side", "editor.system.wifi"}));
}

// The scanner that finds the keys, on small sources.
TEST(StringKeyScanTest, DerivesKeysFromEachWayOfBuildingThem) {
    // clang-format off
    const std::map<std::string, std::string> sources = {
        {"a/Literals.cpp", R"src(
// strings.text("commented.out")
void f(const StringTable& strings) {
    auto s = "strings.text(\"in.a.string\")";
    strings.text("plain.key");
    strings_->format("split" ".key", {a, f(b, c)});
    localizedStrings.format("vector.key", arguments);
})src"},
        {"a/KindError.h", R"src(
class KindError : public Error {
    static constexpr std::string_view keyPrefix = "kind.";
};
inline const std::array<RawValueEntry<KindError::Case>, 2>& rawValueTable(KindError::Case) {
    static constexpr std::array<RawValueEntry<C>, 2> table{{{C::one, "one"}, {C::two, "two"}}};
    return table;
})src"},
        {"a/KindError.cpp", R"src(
std::string KindError::localizedDescription(const StringTable& strings) const {
    return strings.text(std::string(keyPrefix) + std::string(rawValue()));
})src"},
        {"a/PlanError.h", R"src(
class PlanError : public Error {
    PlanError(std::string key, std::string name);
    friend bool operator==(const PlanError& a, const PlanError& b);
};)src"},
        {"a/PlanError.cpp", R"src(
PlanError::PlanError(std::string key, std::string name) : Error(d, key) {}
std::string PlanError::localizedDescription(const StringTable& strings) const {
    return strings.format("plan." + key_, {name_});
})src"},
        {"b/Planner.cpp", R"src(
void plan() {
    throw PlanError("side", name);
    PlanError error{"peer", name};
    catch (const PlanError& e) {}
})src"},
        {"b/Presentation.cpp", R"src(
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> extras{{
    {"wifi", "wifi.symbol"}, {"clock", "clock.symbol"}}};
void present(const StringTable& strings) {
    for (const auto& [key, symbol] : extras) {
        strings.text("system." + std::string(key));
    }
    for (const auto& [name, symbol] : extras)
        strings.text("symbol." + std::string(symbol));
})src"},
    };
    // clang-format on
    const auto scan = test::scanStringKeys(sources);
    EXPECT_THAT(scan.problems, testing::IsEmpty());
    std::map<std::string, std::string> found;
    for (const auto& use : scan.uses) {
        // A count follows the place only where the scanner could tell it. `{a, f(b, c)}` counts as
        // 2, since the comma inside the call separates no arguments, while `vector.key` is given a
        // variable and has none.
        const auto count = use.argumentCount ? " " + std::to_string(*use.argumentCount) : "";
        found[use.key] = use.place + count;
    }
    // The match is exact, so the keys in the comment and inside the string literal must not turn
    // up. Each source starts with a line break, which puts its first visible line at 2.
    // `plan.side` and `plan.peer` are placed at the lookup in PlanError.cpp, not at the
    // constructions in Planner.cpp that supply the values.
    EXPECT_THAT(found, testing::UnorderedElementsAreArray(std::map<std::string, std::string>{
                           {"plain.key", "a/Literals.cpp:5"},
                           {"split.key", "a/Literals.cpp:6 2"},
                           {"vector.key", "a/Literals.cpp:7"},
                           {"kind.one", "a/KindError.cpp:3"},
                           {"kind.two", "a/KindError.cpp:3"},
                           {"plan.side", "a/PlanError.cpp:4 1"},
                           {"plan.peer", "a/PlanError.cpp:4 1"},
                           {"system.wifi", "b/Presentation.cpp:6"},
                           {"system.clock", "b/Presentation.cpp:6"},
                           {"symbol.wifi.symbol", "b/Presentation.cpp:9"},
                           {"symbol.clock.symbol", "b/Presentation.cpp:9"},
                       }));
}

TEST(StringKeyScanTest, ReportsWhatItCannotDerive) {
    struct Case {
        const char* source;
        const char* problem;
    };
    const Case cases[] = {
        {"void f() { strings.text(someKey); }", "X.cpp:1: cannot tell the key's values"},
        {"void f() { strings.text(prefix() + \"x\"); }", "X.cpp:1: cannot tell the key's values"},
        {"void f() { for (auto& k : t) {} strings.text(k); }",
         "X.cpp:1: cannot tell the key's values"},
        {"t = {{\"a\", 1}}; void f() { for (auto& [k, v] : t) strings.text(\"p.\" + v); }",
         "X.cpp:1: an entry of t has no text in that place"},
        {"class X : public Error {}; X::d() { strings.text(\"p.\" + code()); }\n"
         "void g() { throw X(code); }",
         "X.cpp:2: X is built from a raw value that is not a literal"},
        {"class X : public Error {}; X::d() { strings.text(\"p.\" + code()); }",
         "X.cpp:1: no raw values of X found"},
        {"void f() { strings.text(); }", "X.cpp:1: a lookup without a key"},
    };
    for (const auto& c : cases) {
        // The file name matters: its stem X matches the class X, which makes the cases with an
        // error type fall under the rule for an error's own file.
        const auto scan = test::scanStringKeys({{"X.cpp", c.source}});
        // Accepts further problems beside the expected one, and more text after the expected
        // beginning.
        EXPECT_THAT(scan.problems, testing::Contains(testing::StartsWith(c.problem))) << c.source;
    }
}

}  // namespace
}  // namespace quorvane
