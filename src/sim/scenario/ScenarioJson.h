#pragma once

// Reading the JSON of a scenario strictly, with the path of every value for the error that
// names a mistake ("scenario.applications[2].extras[0].width: ..."). Every fault throws
// ScenarioError.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorvane::sim::scenarioJson {

using Json = nlohmann::json;

[[noreturn]] void fail(const std::string& where, const std::string& what);

// The one JSON value of the text, named `root` in error paths. Refused besides what is not
// JSON: nesting deeper than the format goes, a member name repeated in one object, and anything
// after the value (also behind a NUL byte, where the JSON reader would stop).
Json parseDocument(std::string_view text, const std::string& root);

// An object whose keys are all among `known`; a misspelt key is refused, not ignored.
void checkKeys(const Json& object, const std::string& where,
               std::initializer_list<std::string_view> known);
const Json* member(const Json& object, std::string_view key);
std::string at(const std::string& where, std::string_view key);
std::string at(const std::string& where, std::size_t index);

std::string text(const Json& value, const std::string& where);
double number(const Json& value, const std::string& where);
// A finite number from `smallest` to `largest`; `unit` names what it counts in the error.
double numberInRange(const Json& value, const std::string& where, double smallest, double largest,
                     std::string_view unit);
bool boolean(const Json& value, const std::string& where);
// A whole number from `smallest` to `largest`, whatever its size in the text.
std::int64_t wholeNumber(const Json& value, const std::string& where, std::int64_t smallest,
                         std::int64_t largest);
std::vector<double> numbers(const Json& value, const std::string& where, std::size_t count);
std::vector<std::string> texts(const Json& value, const std::string& where);

std::optional<std::string> optionalText(const Json& object, std::string_view key,
                                        const std::string& where);

// Reads `key` into `out` when the object has it.
template <class T, class Read>
void optionalField(const Json& object, std::string_view key, const std::string& where, T& out,
                   Read read) {
    if (const Json* value = member(object, key)) {
        out = read(*value, at(where, key));
    }
}

}  // namespace quorvane::sim::scenarioJson
