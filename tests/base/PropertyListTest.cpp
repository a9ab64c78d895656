#include "base/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvane {
namespace {

PropertyList nestedSample() {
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
        const auto bytes = nestedSample().serialize(format);
        PropertyList::Format detected{};
        const auto back = PropertyList::parse(bytes, &detected);
        EXPECT_EQ(detected, format);
        EXPECT_EQ(back, nestedSample()) << (format == PropertyList::Format::xml ? "xml" : "binary");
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

// A file that cannot be read is the same clear error as one that is no property list: a
// folder opens like a file, and the standard streams then throw from inside their buffer.
TEST(PropertyListTest, AFileThatCannotBeReadIsAClearError) {
    const std::string cases[] = {"/tmp", "/nonexistent/file.plist", "/dev/null"};
    for (const auto& path : cases) {
        EXPECT_THROW(PropertyList::readFile(path), PropertyListError) << path;
    }
    try {
        PropertyList::readFile("/tmp");
    } catch (const PropertyListError& error) {
        EXPECT_STREQ(error.what(), "cannot read /tmp: Is a directory");
    }
}

// A binary list of one dictionary {key: 1}, the key written as the given string object.
std::vector<std::uint8_t> binaryWithKey(std::vector<std::uint8_t> keyObject) {
    std::vector<std::uint8_t> bytes{'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xD1, 0x01, 0x02};
    // Room for all of it at once (g++ 12 also warns of a false overrun when the vector grows).
    bytes.reserve(bytes.size() + keyObject.size() + 2 + 3 + 32);
    const auto keyAt = static_cast<std::uint8_t>(bytes.size());
    bytes.insert(bytes.end(), keyObject.begin(), keyObject.end());
    const auto valueAt = static_cast<std::uint8_t>(bytes.size());
    bytes.insert(bytes.end(), {0x10, 0x01});
    const auto tableAt = static_cast<std::uint8_t>(bytes.size());
    bytes.insert(bytes.end(), {8, keyAt, valueAt});
    const std::uint8_t trailer[32] = {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 3,
                                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, tableAt};
    bytes.insert(bytes.end(), std::begin(trailer), std::end(trailer));
    return bytes;
}

TEST(PropertyListTest, BinaryTextsMustBeWellFormedUnicode) {
    // The fixture itself reads: a plain ASCII key, and UTF-16 ones, one with a surrogate pair.
    EXPECT_NE(PropertyList::parse(binaryWithKey({0x51, 'k'})).find("k"), nullptr);
    EXPECT_NE(PropertyList::parse(binaryWithKey({0x61, 0x00, 0xE9})).find("é"), nullptr);
    // One character in two UTF-16 units: 0xD83D and 0xDE00 combine to 0x10000 + 0x3D * 0x400 +
    // 0x200 = 0x1F600, and the key is then found by its UTF-8 text.
    EXPECT_NE(PropertyList::parse(binaryWithKey({0x62, 0xD8, 0x3D, 0xDE, 0x00})).find("😀"),
              nullptr);
    const std::vector<std::uint8_t> refused[] = {
        {0x51, 0xED},        // an ASCII text holding a byte past 0x7F
        {0x61, 0xD8, 0x00},  // a UTF-16 text holding a lone surrogate
        {0x52, 'k', 0xC0},   // a stray lead byte at the end
    };
    for (const auto& key : refused) {
        EXPECT_THROW(PropertyList::parse(binaryWithKey(key)), PropertyListError);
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
