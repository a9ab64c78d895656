#include "base/PropertyList.h"

#include <plist/plist.h>

#include <unistd.h>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace quorvane {
namespace {

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistNode = std::unique_ptr<void, PlistDeleter>;

// libplist nests without limit; a hostile file must not exhaust the stack.
constexpr int maximumDepth = 512;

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
            // Signed 64-bit, as the platform's own files hold them.
            return PropertyList(static_cast<std::int64_t>(value));
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return PropertyList(value);
        }
        case PLIST_STRING:
        case PLIST_KEY: {
            char* value = nullptr;
            plist_get_string_val(node, &value);
            std::string text = value ? value : "";
            std::free(value);
            return PropertyList(std::move(text));
        }
        case PLIST_DATE: {
            std::int32_t sec = 0;
            std::int32_t usec = 0;
            plist_get_date_val(node, &sec, &usec);
            return PropertyList(PropertyList::Date{sec + usec / 1e6});
        }
        case PLIST_DATA: {
            char* bytes = nullptr;
            std::uint64_t length = 0;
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
            while (true) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, iterator, &key, &value);
                if (!value) {
                    std::free(key);
                    break;
                }
                std::string name = key ? key : "";
                std::free(key);
                dictionary.insert_or_assign(std::move(name), fromNode(value, depth + 1));
            }
            std::free(iterator);
            return PropertyList(std::move(dictionary));
        }
        case PLIST_UID:
            throw PropertyListError("property list holds a keyed-archive identifier");
        default:
            throw PropertyListError("property list holds a value of unknown type");
    }
}

plist_t toNode(const PropertyList& value) {
    switch (value.type()) {
        case PropertyList::Type::boolean:
            return plist_new_bool(value.boolean() ? 1 : 0);
        case PropertyList::Type::integer:
            return plist_new_uint(static_cast<std::uint64_t>(value.integer()));
        case PropertyList::Type::real:
            return plist_new_real(value.real());
        case PropertyList::Type::string:
            return plist_new_string(value.string().c_str());
        case PropertyList::Type::date: {
            const double seconds = value.date().secondsSinceReferenceDate;
            const double whole = std::floor(seconds);
            return plist_new_date(static_cast<std::int32_t>(whole),
                                  static_cast<std::int32_t>(std::lround((seconds - whole) * 1e6)));
        }
        case PropertyList::Type::data: {
            const auto& data = value.data();
            return plist_new_data(reinterpret_cast<const char*>(data.data()), data.size());
        }
        case PropertyList::Type::array: {
            plist_t array = plist_new_array();
            for (const auto& item : value.array()) {
                plist_array_append_item(array, toNode(item));
            }
            return array;
        }
        case PropertyList::Type::dictionary: {
            plist_t dictionary = plist_new_dict();
            for (const auto& [key, item] : value.dictionary()) {
                plist_dict_set_item(dictionary, key.c_str(), toNode(item));
            }
            return dictionary;
        }
    }
    return nullptr;
}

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

double PropertyList::numberValue() const {
    if (type() == Type::integer) {
        return static_cast<double>(integer());
    }
    return real();
}

const PropertyList* PropertyList::find(std::string_view key) const {
    if (!isDictionary()) {
        return nullptr;
    }
    const auto found = dictionary().find(key);
    return found == dictionary().end() ? nullptr : &found->second;
}

bool operator==(const PropertyList& a, const PropertyList& b) {
    if (a.isNumber() && b.isNumber()) {
        if (a.type() == PropertyList::Type::integer && b.type() == PropertyList::Type::integer) {
            return a.integer() == b.integer();
        }
        return a.numberValue() == b.numberValue();
    }
    return a.value_ == b.value_;
}

PropertyList PropertyList::parse(std::span<const std::uint8_t> bytes, Format* detected) {
    if (bytes.empty()) {
        throw PropertyListError("property list is empty");
    }
    if (bytes.size() > UINT32_MAX) {
        throw PropertyListError("property list is too large");
    }
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    const auto length = static_cast<std::uint32_t>(bytes.size());
    plist_t root = nullptr;
    Format format;
    if (plist_is_binary(text, length)) {
        format = Format::binary;
        plist_from_bin(text, length, &root);
    } else if (looksLikeXml(bytes)) {
        format = Format::xml;
        plist_from_xml(text, length, &root);
    } else {
        throw PropertyListError("data is neither an XML nor a binary property list");
    }
    PlistNode owner(root);
    if (!root) {
        throw PropertyListError(format == Format::binary ? "malformed binary property list"
                                                         : "malformed XML property list");
    }
    if (detected) {
        *detected = format;
    }
    return fromNode(root, 0);
}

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
    if (format == Format::binary) {
        plist_to_bin_free(bytes);
    } else {
        plist_to_xml_free(bytes);
    }
    return result;
}

PropertyList PropertyList::readFile(const std::filesystem::path& path, Format* detected) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw PropertyListError("cannot read " + path.string());
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw PropertyListError("cannot read " + path.string());
    }
    try {
        return parse(bytes, detected);
    } catch (const PropertyListError& error) {
        throw PropertyListError(path.string() + ": " + error.what());
    }
}

void PropertyList::writeFile(const std::filesystem::path& path, Format format) const {
    const auto bytes = serialize(format);
    auto temporary = path;
    temporary += ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw PropertyListError("cannot write " + path.string());
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        throw PropertyListError("cannot replace " + path.string());
    }
}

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
