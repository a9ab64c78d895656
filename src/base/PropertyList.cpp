/*
 * Converts property lists between bytes, libplist's node tree and PropertyList values. Reading
 * starts in parse, which tells binary from XML and refuses unreadable texts before libplist parses
 * them, and ends in fromNode, which copies the tree into values recursively. Writing runs the
 * other way: toNode builds a tree and serialize turns it into bytes. The tree lives only within
 * one call, owned by a PlistNode, so a returned value holds no libplist memory. readFile and
 * writeFile add the file access and report its failures as PropertyListError.
 */
#include "base/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

#include "base/FileContents.h"
#include "base/Text.h"

namespace quorvane {
namespace {

// plist_free takes a node's children with it, so a PlistNode owns a root or a detached copy, not a
// node still inside a tree.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistNode = std::unique_ptr<void, PlistDeleter>;

// Tells -1 from 18446744073709551615, which share the same 64 bits, by writing the node as XML and
// looking for a minus sign after the tag. With no XML to look at it answers false, and fromNode
// then refuses the value.
bool isNegativeInteger(plist_t node) {
    // The copy stands alone, so the XML holds this one integer and nothing of the list around it.
    PlistNode copy(plist_copy(node));
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(copy.get(), &xml, &length);
    if (!xml) {
        return false;
    }
    const std::string_view text(xml, length);
    const bool negative = text.find("<integer>-") != std::string_view::npos;
    plist_to_xml_free(xml);
    return negative;
}

// libplist nests without limit; a hostile file must not exhaust the stack.
constexpr int maximumDepth = 512;

// Copies a node and all below it into a value; the tree stays with its owner. Each container
// passes depth + 1 to its items, so with the root at 0 an item at depth 512 is accepted and one at
// 513 throws.
PropertyList fromNode(plist_t node, int depth) {
    if (depth > maximumDepth) {
        throw PropertyListError("property list nests too deeply");
    }
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return PropertyList(value != 0);
        }
        case PLIST_UINT: {
            std::uint64_t value = 0;
            plist_get_uint_val(node, &value);
            // Signed 64-bit, as the platform's own files hold them. libplist keeps only the bits,
            // so a value with the top bit set is either negative or an unsigned one beyond the
            // signed range; its own XML form tells them apart.
            if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) &&
                !isNegativeInteger(node)) {
                throw PropertyListError("property list holds an integer beyond 64 signed bits");
            }
            // The cast keeps the bits: 0xFFFFFFFFFFFFFFFF, known by now to be negative, becomes
            // -1.
            return PropertyList(static_cast<std::int64_t>(value));
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return PropertyList(value);
        }
        case PLIST_STRING: {
            // By pointer and length: libplist asserts on a text with a NUL inside otherwise.
            std::uint64_t length = 0;
            const char* value = plist_get_string_ptr(node, &length);
            std::string text = value ? std::string(value, length) : std::string();
            if (text.find('\0') != std::string::npos) {
                throw PropertyListError("property list holds a text with a NUL character");
            }
            return PropertyList(std::move(text));
        }
        case PLIST_KEY:
            throw PropertyListError("property list holds a dictionary key where a value belongs");
        case PLIST_DATE: {
            std::int32_t sec = 0;
            std::int32_t usec = 0;
            plist_get_date_val(node, &sec, &usec);
            // libplist hands dates out as 32-bit seconds; one out of that range comes back as the
            // smallest value rather than as the date.
            if (sec == std::numeric_limits<std::int32_t>::min()) {
                throw PropertyListError("property list holds a date out of range");
            }
            return PropertyList(PropertyList::Date{sec + usec / 1e6});
        }
        case PLIST_DATA: {
            char* bytes = nullptr;
            std::uint64_t length = 0;
            // libplist hands out an allocated copy, which is freed once the vector holds its own.
            plist_get_data_val(node, &bytes, &length);
            PropertyList::Data data(bytes, bytes + length);
            std::free(bytes);
            return PropertyList(std::move(data));
        }
        case PLIST_ARRAY: {
            PropertyList::Array array;
            const std::uint32_t size = plist_array_get_size(node);
            array.reserve(size);
            for (std::uint32_t i = 0; i < size; ++i) {
                array.push_back(fromNode(plist_array_get_item(node, i), depth + 1));
            }
            return PropertyList(std::move(array));
        }
        case PLIST_DICT: {
            PropertyList::Dictionary dictionary;
            plist_dict_iter iterator = nullptr;
            plist_dict_new_iter(node, &iterator);
            // The iterator is the caller's to free, and the owner does so even when a nested value
            // throws out of the loop.
            const std::unique_ptr<void, decltype(&std::free)> iteratorOwner(iterator, &std::free);
            while (true) {
                char* key = nullptr;
                plist_t value = nullptr;
                // The key arrives as an allocated copy that must be freed, the value as a pointer
                // into the tree that must not be. A null value marks the end.
                plist_dict_next_item(node, iterator, &key, &value);
                if (!value) {
                    std::free(key);
                    break;
                }
                std::string name = key ? key : "";
                // Freed before the recursion, because fromNode may throw and the key would then
                // leak.
                std::free(key);
                dictionary.insert_or_assign(std::move(name), fromNode(value, depth + 1));
            }
            return PropertyList(std::move(dictionary));
        }
        case PLIST_UID:
            throw PropertyListError("property list holds a keyed-archive identifier");
        default:
            throw PropertyListError("property list holds a value of unknown type");
    }
}

// Builds a new tree that the caller must free. When a nested item throws, the PlistNode of each
// unfinished container frees what was built so far.
plist_t toNode(const PropertyList& value) {
    switch (value.type()) {
        case PropertyList::Type::boolean:
            return plist_new_bool(value.boolean() ? 1 : 0);
        case PropertyList::Type::integer:
            return plist_new_uint(static_cast<std::uint64_t>(value.integer()));
        case PropertyList::Type::real:
            return plist_new_real(value.real());
        case PropertyList::Type::string:
            // The text is passed on as a C string, which would end at the first NUL and lose the
            // rest.
            if (value.string().find('\0') != std::string::npos) {
                throw PropertyListError("a text with a NUL character cannot be written");
            }
            return plist_new_string(value.string().c_str());
        case PropertyList::Type::date: {
            const double seconds = value.date().secondsSinceReferenceDate;
            // Rounding down keeps the microseconds from going negative before the reference date:
            // -1.25 becomes -2 seconds and 750000 microseconds.
            const double whole = std::floor(seconds);
            // The smallest 32-bit value is excluded because fromNode takes it as the mark of a
            // date out of range. Written as a negated test, the condition also refuses NaN, for
            // which both comparisons are false.
            if (!(whole > std::numeric_limits<std::int32_t>::min() &&
                  whole <= std::numeric_limits<std::int32_t>::max())) {
                throw PropertyListError("date out of the range a property list can hold");
            }
            return plist_new_date(static_cast<std::int32_t>(whole),
                                  static_cast<std::int32_t>(std::lround((seconds - whole) * 1e6)));
        }
        case PropertyList::Type::data: {
            const auto& data = value.data();
            return plist_new_data(reinterpret_cast<const char*>(data.data()), data.size());
        }
        case PropertyList::Type::array: {
            PlistNode array(plist_new_array());
            for (const auto& item : value.array()) {
                // The array takes over the item's node, so the item needs no PlistNode of its own.
                plist_array_append_item(array.get(), toNode(item));
            }
            return array.release();
        }
        case PropertyList::Type::dictionary: {
            PlistNode dictionary(plist_new_dict());
            for (const auto& [key, item] : value.dictionary()) {
                if (key.find('\0') != std::string::npos) {
                    throw PropertyListError("a key with a NUL character cannot be written");
                }
                plist_dict_set_item(dictionary.get(), key.c_str(), toNode(item));
            }
            return dictionary.release();
        }
    }
    // Each type returns or throws above, so only a value outside the enumeration gets here.
    return nullptr;
}

// Whether one text object of a binary list reads as it is written: no NUL character, only 7-bit
// bytes in an ASCII text, no lone surrogate in a UTF-16 one.
bool isReadableText(std::span<const std::uint8_t> units, std::size_t unitSize) {
    if (unitSize == 1) {
        return std::ranges::all_of(units,
                                   [](std::uint8_t byte) { return byte != 0 && byte < 0x80; });
    }
    // Set while the previous unit was a high surrogate, which the next unit must complete.
    bool expectLow = false;
    for (std::size_t at = 0; at < units.size(); at += 2) {
        // Units are stored high byte first: the bytes D8 3D give 0xD83D. The caller passes two
        // bytes per unit, so at + 1 stays inside.
        const unsigned unit = (unsigned{units[at]} << 8) | units[at + 1];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        // One comparison catches both faults: a low surrogate with no high one before it, and a
        // high one followed by something else. D83D DE00 passes, D83D 0041 fails at its second
        // unit.
        if (unit == 0 || low != expectLow) {
            return false;
        }
        expectLow = high;
    }
    // A high surrogate at the very end still waits for its partner.
    return !expectLow;
}

// libplist asserts (and so ends the process) on a key whose text holds a NUL character and cuts
// other texts short at one; it keeps an ASCII text's high bytes, which then are not UTF-8; and it
// drops lone surrogates. None of these could be written back as read, so the binary object table
// is scanned first and a file with such a text is refused, as the system's reader refuses it.
// Anything out of bounds here is left for libplist to reject.
bool binaryHoldsUnreadableText(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t headerSize = 8;
    constexpr std::size_t trailerSize = 32;
    if (bytes.size() < headerSize + trailerSize) {
        return false;
    }
    // Reads a big-endian number of 1 to 8 bytes, or nothing if it would run past the end. Testing
    // at against the size first keeps the subtraction from wrapping.
    const auto readUnsigned = [&](std::size_t at,
                                  std::size_t width) -> std::optional<std::uint64_t> {
        if (width == 0 || width > 8 || at > bytes.size() || bytes.size() - at < width) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            value = (value << 8) | bytes[at + i];
        }
        return value;
    };
    const std::size_t trailer = bytes.size() - trailerSize;
    // The trailer gives the width of one offset-table entry at byte 6, the number of objects at
    // byte 8 and the table's position at byte 24.
    const std::size_t offsetSize = bytes[trailer + 6];
    const auto objectCount = readUnsigned(trailer + 8, 8);
    const auto tableOffset = readUnsigned(trailer + 24, 8);
    // Dividing avoids the overflow that multiplying a huge count could cause. With the trailer at
    // 100, the table at 80 and 2-byte entries, at most 10 objects pass. This also bounds the loop
    // below by the file's size.
    if (!objectCount || !tableOffset || offsetSize == 0 || offsetSize > 8 ||
        *tableOffset >= trailer || *objectCount > (trailer - *tableOffset) / offsetSize) {
        return false;
    }
    // Goes through the offset table rather than the tree, so a text that no container refers to is
    // checked as well.
    for (std::uint64_t index = 0; index < *objectCount; ++index) {
        const auto offset =
            readUnsigned(static_cast<std::size_t>(*tableOffset + index * offsetSize), offsetSize);
        if (!offset || *offset >= trailer) {
            continue;
        }
        std::size_t at = static_cast<std::size_t>(*offset);
        const std::uint8_t marker = bytes[at++];
        // The marker's high half is the kind, 5 for ASCII and 6 for UTF-16, and its low half the
        // length: 0x53 starts an ASCII text of 3 characters.
        const unsigned kind = marker >> 4;
        if (kind != 0x5 && kind != 0x6) {
            continue;
        }
        std::uint64_t count = marker & 0x0F;
        // A low half of 15 means that the length follows as an integer object, whose own low half
        // is the power of two of its width. In 5F 10 14 the width is 1 and the length 20.
        if (count == 0x0F) {
            if (at >= trailer || (bytes[at] >> 4) != 0x1) {
                continue;
            }
            const std::size_t width = std::size_t{1} << (bytes[at] & 0x0F);
            // Widths above 8 bytes, which the low half can also express, come back empty and the
            // object is skipped.
            const auto extended = readUnsigned(at + 1, width);
            if (!extended) {
                continue;
            }
            count = *extended;
            at += 1 + width;
        }
        const std::uint64_t unit = kind == 0x5 ? 1 : 2;
        // The length counts units, not bytes, so a UTF-16 text needs twice as many bytes. Dividing
        // the room left keeps the product passed to subspan below from overflowing.
        if (at > trailer || count > (trailer - at) / unit) {
            continue;
        }
        if (!isReadableText(bytes.subspan(at, static_cast<std::size_t>(count * unit)), unit)) {
            return true;
        }
    }
    return false;
}

// Looks only at the first character after an optional byte-order mark and white space. Any markup
// passes, and whether it is a property list is left to libplist.
bool looksLikeXml(std::span<const std::uint8_t> bytes) {
    std::size_t at = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        at = 3;  // byte-order mark
    }
    while (at < bytes.size() && std::isspace(bytes[at])) {
        ++at;
    }
    return at < bytes.size() && bytes[at] == '<';
}

}  // namespace

// For numbers only: on any other type real() throws std::bad_variant_access. Integers beyond 2^53
// may be rounded.
double PropertyList::numberValue() const {
    if (type() == Type::integer) {
        return static_cast<double>(integer());
    }
    return real();
}

// The pointer leads into this value's own map, so it lasts only while that entry does. The map's
// transparent comparison looks the key up without building a string.
const PropertyList* PropertyList::find(std::string_view key) const {
    if (!isDictionary()) {
        return nullptr;
    }
    const auto found = dictionary().find(key);
    return found == dictionary().end() ? nullptr : &found->second;
}

bool operator==(const PropertyList& a, const PropertyList& b) {
    if (a.isNumber() && b.isNumber()) {
        // Two integers are compared exactly, because as doubles 9007199254740992 and
        // 9007199254740993 would be equal.
        if (a.type() == PropertyList::Type::integer && b.type() == PropertyList::Type::integer) {
            return a.integer() == b.integer();
        }
        return a.numberValue() == b.numberValue();
    }
    // The variant compares the type first, so true does not equal 1. Arrays and dictionaries come
    // back to this operator for their items, so an array of 5 equals an array of 5.0.
    return a.value_ == b.value_;
}

PropertyList PropertyList::parse(std::span<const std::uint8_t> bytes, Format* detected) {
    if (bytes.empty()) {
        throw PropertyListError("property list is empty");
    }
    // libplist takes the length as 32 bits, and the cast below would silently cut a larger one.
    if (bytes.size() > UINT32_MAX) {
        throw PropertyListError("property list is too large");
    }
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    const auto length = static_cast<std::uint32_t>(bytes.size());
    plist_t root = nullptr;
    Format format;
    if (plist_is_binary(text, length)) {
        format = Format::binary;
        // Has to come before plist_from_bin, which may end the process on the texts this scan
        // finds.
        if (binaryHoldsUnreadableText(bytes)) {
            throw PropertyListError(
                "binary property list holds a text that cannot be read as written");
        }
        plist_from_bin(text, length, &root);
    } else if (looksLikeXml(bytes)) {
        format = Format::xml;
        // The system's reader refuses such a document; it could not be written back as read.
        if (!text::isWellFormedUtf8(std::string_view(text, length))) {
            throw PropertyListError("XML property list is not well-formed UTF-8");
        }
        plist_from_xml(text, length, &root);
    } else {
        throw PropertyListError("data is neither an XML nor a binary property list");
    }
    // Takes ownership before any further throw, so the tree is freed even when fromNode refuses a
    // value in it.
    PlistNode owner(root);
    if (!root) {
        throw PropertyListError(format == Format::binary ? "malformed binary property list"
                                                         : "malformed XML property list");
    }
    // Set once libplist has accepted the data, so it may already be filled in when fromNode
    // throws.
    if (detected) {
        *detected = format;
    }
    return fromNode(root, 0);
}

// Throws PropertyListError for values that toNode cannot express, such as a text with a NUL
// character.
std::vector<std::uint8_t> PropertyList::serialize(Format format) const {
    PlistNode root(toNode(*this));
    char* bytes = nullptr;
    std::uint32_t length = 0;
    if (format == Format::binary) {
        plist_to_bin(root.get(), &bytes, &length);
    } else {
        plist_to_xml(root.get(), &bytes, &length);
    }
    if (!bytes) {
        throw PropertyListError("property list could not be serialised");
    }
    std::vector<std::uint8_t> result(bytes, bytes + length);
    // The buffer belongs to libplist and goes back through the function that matches its format.
    if (format == Format::binary) {
        plist_to_bin_free(bytes);
    } else {
        plist_to_xml_free(bytes);
    }
    return result;
}

PropertyList PropertyList::readFile(const std::filesystem::path& path, Format* detected) {
    std::error_code failure;
    const auto contents = readFileContents(path, failure);
    if (!contents) {
        throw PropertyListError("cannot read " + path.string() + ": " + failure.message());
    }
    // parse knows nothing of the file, so its message is thrown again with the path in front.
    try {
        return parse(
            std::span(reinterpret_cast<const std::uint8_t*>(contents->data()), contents->size()),
            detected);
    } catch (const PropertyListError& error) {
        throw PropertyListError(path.string() + ": " + error.what());
    }
}

void PropertyList::writeFile(const std::filesystem::path& path, Format format) const {
    // Serialised before the file is touched, so a value that cannot be written leaves the old
    // contents in place.
    const auto bytes = serialize(format);
    try {
        // Uses the default mode, so the file ends up readable and writable by its owner only,
        // whatever its permissions were before.
        replaceFileContents(path, bytes);
    } catch (const FileReplacementError& error) {
        throw PropertyListError(error.what());
    }
}

// With no default case, a compiler that warns about incomplete switches points out a new type that
// has no word here.
std::string describe(PropertyList::Type type) {
    switch (type) {
        case PropertyList::Type::boolean:
            return "Boolean";
        case PropertyList::Type::integer:
            return "integer";
        case PropertyList::Type::real:
            return "real";
        case PropertyList::Type::string:
            return "string";
        case PropertyList::Type::date:
            return "date";
        case PropertyList::Type::data:
            return "data";
        case PropertyList::Type::array:
            return "array";
        case PropertyList::Type::dictionary:
            return "dictionary";
    }
    return "value";
}

}  // namespace quorvane
