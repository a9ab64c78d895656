// Our property-list files against implementations that are not ours: Python's plistlib and
// libplist's plistutil must read what we write, and we must read what they write.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "base/PropertyList.h"
#include "support/ChildProcess.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using Format = PropertyList::Format;

// One text form for a value on both sides: types stay apart, reals compare by their bits (NaN by
// being NaN), texts and keys by their UTF-8 bytes, dates in microseconds since 2001.
constexpr const char* pythonScript = R"PY(
import datetime, math, plistlib, struct, sys

EPOCH = datetime.datetime(2001, 1, 1)

def sample():
    return {
        "negative": -42, "zero": 0, "five": 5, "fiveReal": 5.0,
        "int64Max": 2**63 - 1, "int64Min": -2**63,
        "tenth": 0.1, "tiny": -2.5e-300, "huge": 1e300,
        "infinity": float("inf"), "negativeInfinity": float("-inf"), "notANumber": float("nan"),
        "yes": True, "no": False,
        "text": "Menüleiste 菜单栏", "markup": "a<b&c>\"'", "empty": "",
        "when": EPOCH + datetime.timedelta(seconds=123456789),
        "before": EPOCH - datetime.timedelta(days=365),
        "bytes": bytes([0, 1, 254, 255]), "noBytes": b"",
        "list": [1, "two", 3.5, [True], {}],
        "nested": {"clé": {"菜单": {"deep": -1}}, "emptyList": []},
    }

def hexbytes(b):
    return b.hex()

def canon(v):
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, int):
        return "i:%d" % v
    if isinstance(v, float):
        return "r:nan" if math.isnan(v) else "r:" + struct.pack(">d", v).hex()
    if isinstance(v, str):
        return "s:" + hexbytes(v.encode())
    if isinstance(v, (bytes, bytearray)):
        return "d:" + hexbytes(bytes(v))
    if isinstance(v, datetime.datetime):
        return "t:%d" % ((v - EPOCH) // datetime.timedelta(microseconds=1))
    if isinstance(v, list):
        return "[" + ",".join(canon(x) for x in v) + "]"
    if isinstance(v, dict):
        items = sorted(v.items(), key=lambda kv: kv[0].encode())
        return "{" + ",".join(hexbytes(k.encode()) + "=" + canon(x) for k, x in items) + "}"
    raise TypeError(type(v))

mode, path = sys.argv[1], sys.argv[2]
if mode == "describe":
    with open(path, "rb") as f:
        sys.stdout.write(canon(plistlib.load(f)))
elif mode == "write":
    fmt = plistlib.FMT_BINARY if sys.argv[3] == "binary" else plistlib.FMT_XML
    with open(path, "wb") as f:
        plistlib.dump(sample(), f, fmt=fmt, sort_keys=False)
elif mode == "write-big":
    with open(path, "wb") as f:
        plistlib.dump({"big": 2**64 - 1}, f, fmt=plistlib.FMT_BINARY)
elif mode == "write-nul-key":
    with open(path, "wb") as f:
        plistlib.dump({"a\u00e9\x00b": 1}, f, fmt=plistlib.FMT_BINARY)
elif mode == "write-nul-text":
    with open(path, "wb") as f:
        plistlib.dump({"a": "x\x00y"}, f, fmt=plistlib.FMT_BINARY)
elif mode == "write-far-date":
    with open(path, "wb") as f:
        plistlib.dump({"when": datetime.datetime(2150, 1, 1)}, f, fmt=plistlib.FMT_BINARY)
)PY";

// Writes two lowercase digits per byte, high half first, which is the form Python's bytes.hex()
// gives; the two sides are compared as plain text.
std::string hex(const void* bytes, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    // Read as unsigned: where char is signed, a UTF-8 byte such as 0xc3 would be negative and
    // index outside the digits.
    const auto* at = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[at[i] >> 4];
        text += digits[at[i] & 15];
    }
    return text;
}

// The counterpart of canon() in the script, tag for tag. The tests compare the two texts directly,
// so a change to one needs the same change in the other. The tags keep types apart: the integer 5
// gives "i:5" and the real 5.0 gives "r:4014000000000000".
std::string canonical(const PropertyList& value) {
    switch (value.type()) {
        case PropertyList::Type::boolean:
            return value.boolean() ? "true" : "false";
        case PropertyList::Type::integer:
            return "i:" + std::to_string(value.integer());
        case PropertyList::Type::real: {
            // A NaN has many bit patterns, so comparing bits could tell two of them apart; canon()
            // folds them into the same text.
            if (std::isnan(value.real())) {
                return "r:nan";
            }
            const double real = value.real();
            std::uint64_t bits = 0;
            std::memcpy(&bits, &real, sizeof bits);
            unsigned char bigEndian[8];
            for (int i = 0; i < 8; ++i) {
                // Takes the most significant byte first (a shift by 56 for i = 0, by 0 for i = 7),
                // so the text matches struct's ">d" whatever the byte order of the machine.
                bigEndian[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
            }
            return "r:" + hex(bigEndian, 8);
        }
        case PropertyList::Type::string:
            return "s:" + hex(value.string().data(), value.string().size());
        case PropertyList::Type::date:
            // Rounded to whole microseconds, since the seconds are a double and may lie a hair
            // beside the exact value: 123456789 seconds give "t:123456789000000".
            return "t:" +
                   std::to_string(std::llround(value.date().secondsSinceReferenceDate * 1e6));
        case PropertyList::Type::data:
            return "d:" + hex(value.data().data(), value.data().size());
        case PropertyList::Type::array: {
            std::string text = "[";
            for (std::size_t i = 0; i < value.array().size(); ++i) {
                text += (i ? "," : "") + canonical(value.array()[i]);
            }
            return text + "]";
        }
        case PropertyList::Type::dictionary: {
            std::string text = "{";
            bool first = true;
            // Nothing is sorted here, while canon() sorts its keys by their UTF-8 bytes: the texts
            // agree only as long as the dictionary iterates in that same order.
            for (const auto& [key, item] : value.dictionary()) {
                text += (first ? "" : ",") + hex(key.data(), key.size()) + "=" + canonical(item);
                first = false;
            }
            return text + "}";
        }
    }
    // canon() never produces this text, so a value of an unhandled type cannot match Python's
    // description.
    return "?";
}

// The same entries as sample() in the script, because what Python writes from its own is compared
// with this one: an entry added or changed here must be changed there too. It pairs values that
// are easily confused, such as 5 with 5.0, and includes the limits of 64-bit integers, reals that
// are not finite, empty containers and keys outside ASCII.
PropertyList sample() {
    using D = PropertyList::Dictionary;
    using A = PropertyList::Array;
    // Dates count seconds from 2001, so "before" is -365 * 86400 = -31536000, the same moment as
    // the script's EPOCH less 365 days.
    constexpr double day = 86400;
    return PropertyList(D{
        {"negative", PropertyList(-42)},
        {"zero", PropertyList(0)},
        {"five", PropertyList(5)},
        {"fiveReal", PropertyList(5.0)},
        {"int64Max", PropertyList(std::numeric_limits<std::int64_t>::max())},
        {"int64Min", PropertyList(std::numeric_limits<std::int64_t>::min())},
        {"tenth", PropertyList(0.1)},
        {"tiny", PropertyList(-2.5e-300)},
        {"huge", PropertyList(1e300)},
        {"infinity", PropertyList(std::numeric_limits<double>::infinity())},
        {"negativeInfinity", PropertyList(-std::numeric_limits<double>::infinity())},
        {"notANumber", PropertyList(std::numeric_limits<double>::quiet_NaN())},
        {"yes", PropertyList(true)},
        {"no", PropertyList(false)},
        {"text", PropertyList("Menüleiste 菜单栏")},
        {"markup", PropertyList("a<b&c>\"'")},
        {"empty", PropertyList("")},
        {"when", PropertyList(PropertyList::Date{123456789})},
        {"before", PropertyList(PropertyList::Date{-365 * day})},
        {"bytes", PropertyList(PropertyList::Data{0, 1, 254, 255})},
        {"noBytes", PropertyList(PropertyList::Data{})},
        {"list", PropertyList(A{PropertyList(1), PropertyList("two"), PropertyList(3.5),
                                PropertyList(A{PropertyList(true)}), PropertyList(D{})})},
        {"nested",
         PropertyList(
             D{{"clé", PropertyList(D{{"菜单", PropertyList(D{{"deep", PropertyList(-1)}})}})},
               {"emptyList", PropertyList(A{})}})},
    });
}

// Used in file names and also as the script's format argument, where "binary" selects the binary
// format and anything else means XML. Renaming "binary" here would silently make Python write XML.
const char* name(Format format) {
    return format == Format::xml ? "xml" : "binary";
}

// Gives each test a new folder holding its own copy of the script, so tests can use fixed file
// names without meeting one another's files.
class PropertyListInteropTest : public testing::Test {
  protected:
    void SetUp() override {
        // A writable array rather than a pointer to a literal, because mkdtemp replaces the six X
        // characters in place.
        char pattern[] = "/tmp/quorvane-plist-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        script_ = folder_ / "plistcheck.py";
        // The temporary stream is closed at the end of this statement, so the script is completely
        // on disk before Python is started.
        std::ofstream(script_) << pythonScript;
    }
    void TearDown() override { fs::remove_all(folder_); }

    // What Python's plistlib reads from the file, in canonical form.
    std::string pythonDescription(const fs::path& file) {
        const auto result =
            test::runChild({"python3", script_.string(), "describe", file.string()});
        // An EXPECT, since the ASSERT macros return without a value and cannot be used in a
        // function that returns a string. The output is still returned, and the caller's
        // comparison runs on it.
        EXPECT_EQ(result.exitStatus, 0) << result.output;
        return result.output;
    }

    fs::path folder_;
    fs::path script_;
};

TEST_F(PropertyListInteropTest, PlistlibReadsWhatWeWrite) {
    for (const auto format : {Format::binary, Format::xml}) {
        const auto file = folder_ / (std::string("ours.") + name(format));
        sample().writeFile(file, format);
        // The expected text comes from the value in memory, not from reading the file back with
        // our own reader, so a mistake shared by our reader and writer cannot hide.
        EXPECT_EQ(pythonDescription(file), canonical(sample())) << name(format);
    }
}

TEST_F(PropertyListInteropTest, WeReadWhatPlistlibWrites) {
    for (const auto format : {Format::binary, Format::xml}) {
        const auto file = folder_ / (std::string("theirs.") + name(format));
        const auto written =
            test::runChild({"python3", script_.string(), "write", file.string(), name(format)});
        ASSERT_EQ(written.exitStatus, 0) << written.output;
        Format detected{};
        const auto value = PropertyList::readFile(file, &detected);
        // Python was told which format to write; the reader has to find it out from the file.
        EXPECT_EQ(detected, format);
        EXPECT_EQ(canonical(value), canonical(sample())) << name(format);
        // The tags in the canonical text already separate these types. Asking for them directly
        // keeps the check independent of canonical(), which both sides of the comparison above go
        // through.
        EXPECT_EQ(value.find("five")->type(), PropertyList::Type::integer);
        EXPECT_EQ(value.find("fiveReal")->type(), PropertyList::Type::real);
        EXPECT_EQ(value.find("yes")->type(), PropertyList::Type::boolean);
    }
}

// plistutil converts our files to the other format; both plistlib and we read the result alike.
TEST_F(PropertyListInteropTest, PlistutilConvertsOurFilesFaithfully) {
    for (const auto format : {Format::binary, Format::xml}) {
        const auto ours = folder_ / (std::string("ours.") + name(format));
        const auto converted = folder_ / (std::string("converted-from.") + name(format));
        sample().writeFile(ours, format);
        // plistutil calls the binary format "bin", so name() does not serve here. The target is
        // always the format the input does not have.
        const auto other = format == Format::binary ? "xml" : "bin";
        const auto run = test::runChild(
            {"plistutil", "-i", ours.string(), "-o", converted.string(), "-f", other});
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        Format detected{};
        // This call also fills `detected`, so it has to come before the check of the format.
        EXPECT_EQ(canonical(PropertyList::readFile(converted, &detected)), canonical(sample()));
        // Shows that a conversion took place: a plain copy of the input would pass the comparisons
        // of values.
        EXPECT_NE(detected, format);
        // Read by plistlib as well, so that the converted file is also judged by a reader that is
        // not ours.
        EXPECT_EQ(pythonDescription(converted), canonical(sample())) << name(format);
    }
}

// What cannot be carried through libplist is refused rather than read as something else (or,
// for a key with a NUL character, rather than ending the process in libplist's assertion).
TEST_F(PropertyListInteropTest, ValuesLibplistCannotCarryAreRefused) {
    // Each mode writes a binary file with a single entry: the integer 2**64 - 1, which is beyond
    // the signed 64-bit range, a NUL inside a key, a NUL inside a text, and a date in the year
    // 2150.
    for (const auto* mode : {"write-big", "write-nul-key", "write-nul-text", "write-far-date"}) {
        const auto file = folder_ / (std::string(mode) + ".bin");
        const auto written = test::runChild({"python3", script_.string(), mode, file.string()});
        // Fatal, so that the exception expected below cannot come from a file that Python failed
        // to write.
        ASSERT_EQ(written.exitStatus, 0) << written.output;
        EXPECT_THROW(PropertyList::readFile(file), PropertyListError) << mode;
    }
}

}  // namespace
}  // namespace quorvane
