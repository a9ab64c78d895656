#pragma once

// Property-list values and files (XML and binary), read and written through libplist.
//
// A value keeps Booleans apart from numbers and integers apart from reals. Equality compares
// numbers the way the platform's number equality does: the integer 5 equals the real 5.0, but a
// Boolean equals only a Boolean. Dictionaries have text keys.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace quorvane {

// Malformed or unreadable property-list data; what() says why.
class PropertyListError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class PropertyList {
  public:
    enum class Format { xml, binary };
    enum class Type { boolean, integer, real, string, date, data, array, dictionary };

    // Seconds since 2001-01-01 00:00:00 UTC, the platform's reference date; XML keeps whole
    // seconds only.
    struct Date {
        double secondsSinceReferenceDate = 0;
        friend bool operator==(const Date&, const Date&) = default;
    };
    using Data = std::vector<std::uint8_t>;
    using Array = std::vector<PropertyList>;
    using Dictionary = std::map<std::string, PropertyList, std::less<>>;

    PropertyList() : value_(Dictionary{}) {}
    PropertyList(bool value) : value_(value) {}
    PropertyList(std::int64_t value) : value_(value) {}
    PropertyList(int value) : value_(static_cast<std::int64_t>(value)) {}
    PropertyList(double value) : value_(value) {}
    PropertyList(std::string value) : value_(std::move(value)) {}
    PropertyList(const char* value) : value_(std::string(value)) {}
    PropertyList(Date value) : value_(value) {}
    PropertyList(Data value) : value_(std::move(value)) {}
    PropertyList(Array value) : value_(std::move(value)) {}
    PropertyList(Dictionary value) : value_(std::move(value)) {}

    Type type() const { return static_cast<Type>(value_.index()); }
    bool isBoolean() const { return type() == Type::boolean; }
    // An integer or a real; never a Boolean.
    bool isNumber() const { return type() == Type::integer || type() == Type::real; }
    bool isDictionary() const { return type() == Type::dictionary; }

    bool boolean() const { return std::get<bool>(value_); }
    std::int64_t integer() const { return std::get<std::int64_t>(value_); }
    double real() const { return std::get<double>(value_); }
    // The value of a number as a double.
    double numberValue() const;
    const std::string& string() const { return std::get<std::string>(value_); }
    Date date() const { return std::get<Date>(value_); }
    const Data& data() const { return std::get<Data>(value_); }
    const Array& array() const { return std::get<Array>(value_); }
    Array& array() { return std::get<Array>(value_); }
    const Dictionary& dictionary() const { return std::get<Dictionary>(value_); }
    Dictionary& dictionary() { return std::get<Dictionary>(value_); }

    // The entry under `key` of a dictionary, if this is one and has it.
    const PropertyList* find(std::string_view key) const;

    friend bool operator==(const PropertyList& a, const PropertyList& b);

    // Reads XML or binary data; `detected` receives which it was. Throws PropertyListError.
    static PropertyList parse(std::span<const std::uint8_t> bytes, Format* detected = nullptr);
    std::vector<std::uint8_t> serialize(Format format) const;

    // Throws PropertyListError for unreadable or malformed files.
    static PropertyList readFile(const std::filesystem::path& path, Format* detected = nullptr);
    // Writes through a temporary file in the same folder and renames it over `path`, so a reader
    // sees the old or the new contents, never a part. Throws PropertyListError.
    void writeFile(const std::filesystem::path& path, Format format) const;

  private:
    std::variant<bool, std::int64_t, double, std::string, Date, Data, Array, Dictionary> value_;
};

std::string describe(PropertyList::Type type);

}  // namespace quorvane
