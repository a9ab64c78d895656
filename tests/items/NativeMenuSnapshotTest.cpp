/*
 * Checks how the row of hidden items is built from a current reading and a saved order, and how
 * error and section values turn into text and back. The row tests feed small hand-made item lists
 * to hiddenRow and compare identifiers, since order and membership are what the merge decides. The
 * error tests go through the raw text of the enum values and the string table lookup.
 */
#include "items/NativeMenuSnapshot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/StringTable.h"
#include "items/NativeMenuError.h"

namespace quorvane {
namespace {

NativeMenuItem item(std::string id, NativeMenuSection section, std::string title = "") {
    NativeMenuItem made;
    made.id = std::move(id);
    made.section = section;
    // Falls back to made.id rather than id, because id has already been moved from by this point.
    made.title = title.empty() ? made.id : std::move(title);
    return made;
}

std::vector<std::string> ids(const std::vector<NativeMenuItem>& items) {
    std::vector<std::string> result;
    for (const auto& each : items) {
        result.push_back(each.id);
    }
    return result;
}

constexpr auto H = NativeMenuSection::hidden;
constexpr auto V = NativeMenuSection::visible;
constexpr auto O = NativeMenuSection::otherDisplay;

TEST(HiddenRowTest, Cases) {
    struct Case {
        const char* name;
        std::vector<NativeMenuItem> items;
        std::vector<NativeMenuItem> saved;
        std::vector<std::string> expected;
    };
    // In the third case a and c land before b and d, the next saved items still hidden, while e
    // has none after it and ends the row. In the second, y comes before x because the saved order
    // wins over the reading's, and v stays out because it is visible now.
    const Case cases[] = {
        {"no saved order keeps the hidden items in order",
         {item("a", H), item("b", V), item("c", H)},
         {},
         {"a", "c"}},
        {"no hidden item now gives the saved items now off every display",
         {item("x", O), item("y", O), item("v", V)},
         {item("y", H), item("v", H), item("x", H)},
         {"y", "x"}},
        {"pushed-off items sit before the next still-hidden item of the saved order",
         {item("b", H), item("d", H), item("a", O), item("c", O), item("e", O)},
         {item("a", H), item("b", H), item("c", H), item("d", H), item("e", H)},
         {"a", "b", "c", "d", "e"}},
        {"saved items that were not hidden then are skipped",
         {item("b", H), item("a", O)},
         {item("a", V), item("b", H)},
         {"b"}},
        {"saved items that no longer exist are dropped",
         {item("b", H)},
         {item("gone", H), item("b", H)},
         {"b"}},
        {"the saved copy of a pushed-off item is what the row shows",
         {item("b", H), item("a", O, "now")},
         {item("a", H, "then"), item("b", H)},
         {"a", "b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ids(NativeMenuSnapshot::hiddenRow(c.items, c.saved)), c.expected) << c.name;
    }
    // The identifiers compared above can't tell the saved copy from the current one, so the title
    // is checked here. The index 5 points at the last case; a case inserted before it shifts the
    // index.
    const auto row = NativeMenuSnapshot::hiddenRow(cases[5].items, cases[5].saved);
    EXPECT_EQ(row.front().title, "then");
}

TEST(NativeMenuErrorTest, RawValuesAndDescriptions) {
    const StringTable strings("en", {{"layout.error.missing", "The item was not found."}});
    const NativeMenuError missing(NativeMenuError::Case::missing);
    EXPECT_EQ(missing.rawValue(), "missing");
    EXPECT_EQ(missing.localizedDescription(strings), "The item was not found.");
    // A key the table lacks shows as the key.
    EXPECT_EQ(NativeMenuError(NativeMenuError::Case::busy).localizedDescription(strings),
              "layout.error.busy");
    for (auto which : allCases<NativeMenuError::Case>()) {
        const auto raw = NativeMenuError(which).rawValue();
        // Stops the test on an empty result, which the next line would otherwise dereference.
        ASSERT_TRUE(NativeMenuError::fromRawValue(raw)) << raw;
        EXPECT_EQ(NativeMenuError::fromRawValue(raw)->which(), which);
    }
    // Raw values match by exact case and in full: "Missing" is refused, and so is "other", though
    // it begins "otherDisplay".
    EXPECT_FALSE(NativeMenuError::fromRawValue("Missing"));
    EXPECT_EQ(fromRawValue<NativeMenuSection>("otherDisplay"), NativeMenuSection::otherDisplay);
    EXPECT_FALSE(fromRawValue<NativeMenuSection>("other"));
}

}  // namespace
}  // namespace quorvane
