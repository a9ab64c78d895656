#include "base/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvane {
namespace {

PropertyList sample() {
    PropertyList::Dictionary inner{{"x", PropertyList(-5)}, {"π", PropertyList(3.25)}};
    return PropertyList(PropertyList::Dictionary{
        {"negative", PropertyList(std::int64_t{-42})},
        {"big", PropertyList(std::numeric_limits<std::int64_t>::max())},
        {"smallest", PropertyList(std::numeric_limits<std::int64_t>::min())},
        {"real", PropertyList(0.1)},
        {"infinity", PropertyList(std::numeric_limits<double>::infinity())},
        {"flag", PropertyList(true)},
        {"name", PropertyList("Menüleiste 菜单栏")},
        {"when", PropertyList(PropertyList::Date{123456789})},
        {"bytes", PropertyList(PropertyList::Data{0, 1, 254, 255})},
        {"list", PropertyList(PropertyList::Array{PropertyList(1), PropertyList("two")})},
        {"inner", PropertyList(inner)},
    });
}

TEST(PropertyListTest, RoundTripsInBothFormats) {
    for (auto format : {PropertyList::Format::xml, PropertyList::Format::binary}) {
        const auto bytes = sample().serialize(format);
        PropertyList::Format detected{};
        const auto back = PropertyList::parse(bytes, &detected);
        EXPECT_EQ(detected, format);
        EXPECT_EQ(back, sample()) << (format == PropertyList::Format::xml ? "xml" : "binary");
        EXPECT_EQ(back.find("negative")->type(), PropertyList::Type::integer);
        EXPECT_EQ(back.find("flag")->type(), PropertyList::Type::boolean);
    }
}

TEST(PropertyListTest, NumbersCompareByValueButBooleansStayApart) {
    EXPECT_EQ(PropertyList(5), PropertyList(5.0));
    EXPECT_NE(PropertyList(5), PropertyList(5.5));
    EXPECT_NE(PropertyList(true), PropertyList(1));
    EXPECT_NE(PropertyList(1.0), PropertyList(true));
    EXPECT_NE(PropertyList(std::nan("")), PropertyList(std::nan("")));
}

TEST(PropertyListTest, MalformedDataIsAClearError) {
    const std::string inputs[] = {
        "", "hello", "<plist><dict><key>a</key></plist>", std::string("bplist00\x01\x02", 10),
        // Not well-formed UTF-8: a key with a stray lead byte, and an overlong slash.
        "<plist><dict><key>modul\xda:Toggle</key><real>1</real></dict></plist>",
        "<plist><string>a\xc0\xaf"
        "b</string></plist>"};
    for (const auto& input : inputs) {
        const std::vector<std::uint8_t> bytes(input.begin(), input.end());
        EXPECT_THROW(PropertyList::parse(bytes), PropertyListError) << input;
    }
}

TEST(PropertyListTest, WellFormedUtf8XmlIsRead) {
    const std::string xml =
        "<plist><dict><key>Menüleiste 菜单栏 😀</key><real>1</real></dict></plist>";
    const auto list = PropertyList::parse(std::vector<std::uint8_t>(xml.begin(), xml.end()));
    ASSERT_TRUE(list.isDictionary());
    EXPECT_NE(list.find("Menüleiste 菜单栏 😀"), nullptr);
}

}  // namespace
}  // namespace quorvane
