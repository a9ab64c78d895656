/*
 * Turns JSON text into a tree and hands out its values by type. parseDocument scans the raw text
 * for NUL bytes and nesting, then parses it while a callback follows the open containers to catch
 * repeated names. After that, callers go down the tree with member() and pass each value on with a
 * path built by at(), which the typed readers put in front of the fault they report through
 * fail().
 */
#include "sim/scenario/ScenarioJson.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>

#include "sim/scenario/Scenario.h"

namespace quorvane::sim::scenarioJson {
namespace {

// Follows the parser through the document to name where a repeated member name stands.
class DuplicateKeyCheck {
  public:
    explicit DuplicateKeyCheck(std::string root) : root_(std::move(root)) {}

    // The state must mirror the parser: a container's start pushes a frame and its end pops it.
    // elementDone() runs after the pop, so a finished container counts as an element of its
    // parent, not of itself.
    bool operator()(int, Json::parse_event_t event, const Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
                frames_.push_back(Frame{true, {}, {}, 0});
                break;
            case Json::parse_event_t::array_start:
                frames_.push_back(Frame{false, {}, {}, 0});
                break;
            case Json::parse_event_t::key:
                key(parsed.get<std::string>());
                break;
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                frames_.pop_back();
                elementDone();
                break;
            case Json::parse_event_t::value:
                elementDone();
                break;
        }
        // False would make the parser drop the element from the result.
        return true;
    }

  private:
    // An object frame uses `keys` and `key`, an array frame only `index`.
    struct Frame {
        bool object = false;
        std::set<std::string, std::less<>> keys;
        std::string key;
        std::size_t index = 0;
    };

    // The names seen are kept per object, so the same name in two sibling objects is fine. With
    // root "scenario", {"a":1,"a":2} fails at the second name with "scenario.a: given twice".
    void key(std::string name) {
        Frame& frame = frames_.back();
        if (!frame.keys.insert(name).second) {
            fail(at(path(), name), "given twice");
        }
        frame.key = std::move(name);
    }

    // Only array frames count. The frames are empty once the outermost value ends, or when the
    // whole document is a single scalar.
    void elementDone() {
        if (!frames_.empty() && !frames_.back().object) {
            ++frames_.back().index;
        }
    }

    // The path of the innermost object or array being read.
    std::string path() const {
        std::string result = root_;
        // Stops before the last frame, whose own key or index names a child and not the container
        // itself. While the first object in {"applications":[{ is open, the frames give
        // ".applications" and "[0]" after the root.
        for (std::size_t i = 0; i + 1 < frames_.size(); ++i) {
            result = frames_[i].object ? at(result, frames_[i].key) : at(result, frames_[i].index);
        }
        return result;
    }

    std::string root_;
    // One frame per open container, outermost first.
    std::vector<Frame> frames_;
};

// Refuses text nested deeper than the format ever goes before the JSON reader builds it.
void checkNesting(std::string_view text, const std::string& root) {
    // Counts brackets outside strings only; whether they match is left to the parser. The 64th
    // open level passes and the 65th is refused.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // A backslash uses up the character after it: \" does not end the string, while in \\"
            // the second backslash is the escaped one and the quote does end it.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > ScenarioLimits::jsonDepth) {
                fail(root, "nested deeper than " + std::to_string(ScenarioLimits::jsonDepth) +
                               " levels at offset " + std::to_string(i));
            }
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
}

}  // namespace

void fail(const std::string& where, const std::string& what) {
    throw ScenarioError(where + ": " + what);
}

Json parseDocument(std::string_view text, const std::string& root) {
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        fail(root, "a NUL byte at offset " + std::to_string(nul) +
                       " (nothing may follow the JSON value)");
    }
    checkNesting(text, root);
    try {
        // The ScenarioError that the key check throws is no Json::exception, so it passes the
        // handler below with its path intact.
        return Json::parse(text, DuplicateKeyCheck(root));
    } catch (const Json::exception& error) {
        // Syntax errors, and numbers beyond what a double holds.
        throw ScenarioError(std::string("not valid JSON: ") + error.what());
    }
}

// Only unknown names are refused. An absent one is the caller's matter, so an empty object passes.
void checkKeys(const Json& object, const std::string& where,
               std::initializer_list<std::string_view> known) {
    if (!object.is_object()) {
        fail(where, "expected an object");
    }
    for (const auto& [key, value] : object.items()) {
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            fail(where, "unknown key \"" + key + "\"");
        }
    }
}

// Null means the key is absent. A key given as JSON null yields a valid pointer, so the typed
// readers refuse it instead of falling back to a default. The pointer refers into `object` and
// must not outlive it.
const Json* member(const Json& object, std::string_view key) {
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::string at(const std::string& where, std::string_view key) {
    return where + "." + std::string(key);
}

std::string at(const std::string& where, std::size_t index) {
    return where + "[" + std::to_string(index) + "]";
}

std::string text(const Json& value, const std::string& where) {
    // The type is checked first because get() would throw the library's own type error, without
    // the place.
    if (!value.is_string()) {
        fail(where, "expected a text");
    }
    return value.get<std::string>();
}

double number(const Json& value, const std::string& where) {
    if (!value.is_number()) {
        fail(where, "expected a number");
    }
    const double result = value.get<double>();
    if (!std::isfinite(result)) {
        fail(where, "expected a finite number");
    }
    return result;
}

double numberInRange(const Json& value, const std::string& where, double smallest, double largest,
                     std::string_view unit) {
    const double result = number(value, where);
    // Both limits are allowed values. NaN would slip through these comparisons, which is why
    // number() has to refuse it first.
    if (result < smallest || result > largest) {
        // A stream writes 86400 where std::to_string would write 86400.000000.
        std::ostringstream range;
        range << "expected " << smallest << " to " << largest << " " << unit;
        fail(where, range.str());
    }
    return result;
}

bool boolean(const Json& value, const std::string& where) {
    if (!value.is_boolean()) {
        fail(where, "expected true or false");
    }
    return value.get<bool>();
}

// The type decides, not just the value: 3 is accepted, but 3.0 is stored as floating point and
// refused. An unsigned 18446744073709551615 would convert to -1, so it is compared before the
// conversion.
std::int64_t wholeNumber(const Json& value, const std::string& where, std::int64_t smallest,
                         std::int64_t largest) {
    const std::string expected = "expected a whole number from " + std::to_string(smallest) +
                                 " to " + std::to_string(largest);
    // Numbers past the signed range would read as negative ones.
    if (!value.is_number_integer() ||
        (value.is_number_unsigned() &&
         value.get<std::uint64_t>() >
             static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))) {
        fail(where, expected);
    }
    const auto result = value.get<std::int64_t>();
    if (result < smallest || result > largest) {
        fail(where, expected);
    }
    return result;
}

// The length must match exactly, so callers may index the result up to `count` without checking.
std::vector<double> numbers(const Json& value, const std::string& where, std::size_t count) {
    if (!value.is_array() || value.size() != count) {
        fail(where, "expected a list of " + std::to_string(count) + " numbers");
    }
    std::vector<double> result;
    for (std::size_t i = 0; i < count; ++i) {
        result.push_back(number(value[i], at(where, i)));
    }
    return result;
}

std::vector<std::string> texts(const Json& value, const std::string& where) {
    if (!value.is_array()) {
        fail(where, "expected a list of texts");
    }
    std::vector<std::string> result;
    for (std::size_t i = 0; i < value.size(); ++i) {
        result.push_back(text(value[i], at(where, i)));
    }
    return result;
}

// An empty text counts as given and is returned as such; only an absent key gives nullopt.
std::optional<std::string> optionalText(const Json& object, std::string_view key,
                                        const std::string& where) {
    if (const Json* value = member(object, key)) {
        return text(*value, at(where, key));
    }
    return std::nullopt;
}

}  // namespace quorvane::sim::scenarioJson
