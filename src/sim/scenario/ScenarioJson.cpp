/*
 * Turns scenario text into a JSON value in several passes and reads typed fields out of it; a
 * mistake found here ends in `fail`, which throws with the place and the reason. `parseDocument`
 * looks for a NUL byte, bounds the nesting, runs a syntax pass that builds nothing, and only then
 * builds the value while watching for repeated names. The order matters, as later passes count on
 * what earlier ones refused. The field readers take a value together with its path, and `at`
 * extends that path by a name or an index, so that an error deep inside still carries the full
 * path.
 */
#include "sim/scenario/ScenarioJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>

#include "base/Text.h"
#include "sim/scenario/Scenario.h"

namespace quorvane::sim::scenarioJson {
namespace {

// Follows the parser through the document to name where a repeated member name stands.
class DuplicateKeyCheck {
  public:
    explicit DuplicateKeyCheck(std::string root) : root_(std::move(root)) {}

    // Called by the JSON parser for each event. A container reports its start and its end but no
    // value event, so both the ends and the plain values have to count a finished element.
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
                // Comes after the pop, so that the count goes to the array around the closed
                // container and not to the container itself.
                elementDone();
                break;
            case Json::parse_event_t::value:
                elementDone();
                break;
        }
        // True keeps what was parsed; false would make the parser drop it from the result.
        return true;
    }

  private:
    // One open object or array. An object uses `keys` and `key`, an array only `index`.
    struct Frame {
        bool object = false;
        std::set<std::string, std::less<>> keys;
        std::string key;
        std::size_t index = 0;
    };

    // Names are compared within one frame, so the same name may stand in a nested or neighbouring
    // object. For `{"a":1,"a":2}` the second insertion fails and the error names `a` under the
    // root; without this the parser would keep one of the two silently.
    void key(std::string name) {
        Frame& frame = frames_.back();
        if (!frame.keys.insert(name).second) {
            fail(at(path(), name), "given twice");
        }
        frame.key = std::move(name);
    }

    // Moves an array on to the index of its next element. In an object the key tells the place,
    // and after the outermost value has closed there is no frame left to count in.
    void elementDone() {
        if (!frames_.empty() && !frames_.back().object) {
            ++frames_.back().index;
        }
    }

    // The path of the innermost object or array being read.
    std::string path() const {
        std::string result = root_;
        // Stops before the innermost frame, whose key or index points at something inside it; each
        // outer frame gives the step down to the next. With root "scenario" and the second object
        // of the list "applications" open, the frames hold the key "applications", then index 1,
        // then the object, which gives "scenario.applications[1]".
        for (std::size_t i = 0; i + 1 < frames_.size(); ++i) {
            result = frames_[i].object ? at(result, frames_[i].key) : at(result, frames_[i].index);
        }
        return result;
    }

    std::string root_;
    std::vector<Frame> frames_;
};

// "root: line L, column C" for the character at `offset` (one past the end for the end of
// the text), columns counted in characters.
std::string place(const std::string& root, std::string_view text, std::size_t offset) {
    // Everything in front of the character; an offset past the end is cut to the end of the text.
    const std::string_view before = text.substr(0, std::min(offset, text.size()));
    const auto lineStart = before.rfind('\n');
    const auto line = std::count(before.begin(), before.end(), '\n') + 1;
    const auto column =
        text::characterCount(lineStart == std::string_view::npos ? before
                                                                 : before.substr(lineStart + 1)) +
        1;
    return root + ": line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Refuses text nested deeper than the format ever goes before the JSON reader builds it.
void checkNesting(std::string_view text, const std::string& root) {
    int depth = 0;
    // Brackets inside a quoted text are not nesting, so the scan has to know when it is in one.
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped unread, so that `\"` does not end the
            // text and the second backslash of `\\` does not escape what follows.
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
            // Exactly `jsonDepth` levels pass; the bracket that opens one more is the place
            // reported.
            if (++depth > ScenarioLimits::jsonDepth) {
                fail(place(root, text, i),
                     "nested deeper than " + std::to_string(ScenarioLimits::jsonDepth) + " levels");
            }
        } else if (c == '}' || c == ']') {
            // Not checked for balance: a surplus closing bracket only lowers the count here and is
            // left to the syntax pass.
            --depth;
        }
    }
}

// Reads the text once without building anything, to say where it stops being JSON and why in
// words of its own (the JSON reader's own messages name its internals).
class SyntaxCheck {
  public:
    // Keeps a view of the text and a reference to the root name, so both must outlive this object;
    // `parseDocument` holds it as a local.
    SyntaxCheck(std::string_view text, const std::string& root) : text_(text), root_(root) {}

    // True tells the reader to go on. The values are ignored; the handlers track only the depth
    // and whether the outermost value is complete.
    bool null() { return value(); }
    bool boolean(bool) { return value(); }
    bool number_integer(Json::number_integer_t) { return value(); }
    bool number_unsigned(Json::number_unsigned_t) { return value(); }
    bool number_float(Json::number_float_t, const std::string&) { return value(); }
    bool string(std::string&) { return value(); }
    bool binary(Json::binary_t&) { return value(); }
    bool start_object(std::size_t) { return open(); }
    // A member name completes no value, so the state stays as it is.
    bool key(std::string&) { return true; }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t position, const std::string& lastToken,
                     const Json::exception& error) {
        // `position` counts the bytes read, the offending one included. A whole token that is
        // merely out of place is named where it starts.
        const std::string_view token = offendingToken(lastToken);
        // Turns a count of bytes into the offset of the last one; a count of 0 would wrap round.
        std::size_t offset = position == 0 ? 0 : position - 1;
        // Steps back from the last byte of the token to its first. In `[1 true` the reader has
        // read 7 bytes, so the offset is 6, and the 4 characters of `true` bring it to 3. The
        // minimum keeps the subtraction from going below 0.
        if (isWholeToken(token)) {
            offset -= std::min(offset, token.size() - 1);
        }
        // Throws, so control never returns to the reader and no result is needed here.
        fail(place(root_, text_, offset), fault(offset, token, error.id));
    }

  private:
    // The reader's error number for a number out of range; the others are syntax.
    static constexpr int numberOutOfRange = 406;

    static constexpr std::string_view structural = "{}[]:,";

    // The reader's last token runs from the last text or number it began (what follows is
    // added on): the offending token is what ends it.
    static std::string_view offendingToken(std::string_view read) {
        if (read.empty()) {
            return read;
        }
        if (structural.find(read.back()) != std::string_view::npos) {
            return read.substr(read.size() - 1);
        }
        // A text in quotes, whole or cut short.
        if (read.front() == '"') {
            return read;
        }
        // Keeps what follows the last white space or structural character: of `1 tru` only `tru`
        // is left.
        const auto before = read.find_last_of(" \t\r\n{}[]:,");
        return before == std::string_view::npos ? read : read.substr(before + 1);
    }

    // Whether the reader stopped after a whole token rather than inside one that is not JSON.
    static bool isWholeToken(std::string_view token) {
        if (token.size() == 1 && structural.find(token[0]) != std::string_view::npos) {
            return true;
        }
        if (token == "true" || token == "false" || token == "null" ||
            (token.size() >= 2 && token.front() == '"' && token.back() == '"')) {
            return true;
        }
        double number = 0;
        const auto [end, error] =
            std::from_chars(token.data(), token.data() + token.size(), number);
        // A number too large for a double still counts as whole, provided it reaches the end of
        // the token. So `1e999` in `[1e999]` is placed at its first digit, column 2, while `1x`
        // stops early and is not whole.
        return !token.empty() && error != std::errc::invalid_argument &&
               end == token.data() + token.size();
    }

    bool value() {
        // At depth 0 the value just read is the outermost one, and anything after it is a fault.
        complete_ = depth_ == 0;
        return true;
    }
    bool open() {
        ++depth_;
        return true;
    }
    bool close() {
        // Lowered before `value` looks at the depth, so that closing the outermost container marks
        // the document complete.
        --depth_;
        return value();
    }

    std::string fault(std::size_t offset, std::string_view lastToken, int id) const {
        // Comes first because such a number is well-formed JSON and none of the syntax reasons
        // below would fit.
        if (id == numberOutOfRange) {
            return "the number " + text::quotedExcerpt(lastToken, 40) +
                   " is beyond what a double holds";
        }
        // Asked before the token is looked at: in `{} 1` the `1` is well formed, and only its
        // place is wrong.
        if (complete_) {
            return "not valid JSON: nothing may follow the value";
        }
        if (offset >= text_.size()) {
            return "not valid JSON: the text ends before the value is complete";
        }
        if (lastToken.starts_with('"') && !isWholeToken(lastToken)) {
            return "not valid JSON: a text in quotes that is not closed on its line, or holds a "
                   "control character or an escape JSON does not know";
        }
        return "not valid JSON: unexpected " + text::quotedExcerpt(lastToken, 40);
    }

    std::string_view text_;
    const std::string& root_;
    int depth_ = 0;
    bool complete_ = false;
};

}  // namespace

void fail(const std::string& where, const std::string& what) {
    // Being the one place that throws here, it gives every message the form "where: what". It
    // never returns, so callers go on below a failed check without an `else`.
    throw ScenarioError(where + ": " + what);
}

Json parseDocument(std::string_view text, const std::string& root) {
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        fail(place(root, text, nul), "a NUL byte (nothing may follow the JSON value)");
    }
    checkNesting(text, root);
    SyntaxCheck syntax(text, root);
    // The result is not needed, since a syntax fault leaves by the exception that `parse_error`
    // throws.
    Json::sax_parse(text, &syntax);
    // The text is known to be well formed by now, so this second reading is there to build the
    // value and to find repeated names.
    return Json::parse(text, DuplicateKeyCheck(root));
}

void checkKeys(const Json& object, const std::string& where,
               std::initializer_list<std::string_view> known) {
    // Also serves the `member` calls that follow in the callers, which can then count on an
    // object.
    if (!object.is_object()) {
        fail(where, "expected an object");
    }
    for (const auto& [key, value] : object.items()) {
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            fail(where, "unknown key \"" + key + "\"");
        }
    }
}

const Json* member(const Json& object, std::string_view key) {
    // The pointer leads into `object` and is good only while that stays alive and unchanged. A
    // member written as `null` is found like any other, so it reaches its reader and is refused
    // there instead of counting as absent.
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
    if (!value.is_string()) {
        fail(where, "expected a text");
    }
    return value.get<std::string>();
}

double number(const Json& value, const std::string& where) {
    if (!value.is_number()) {
        fail(where, "expected a number");
    }
    // Integers are taken too and converted; beyond 2^53 they may be rounded.
    const double result = value.get<double>();
    // Infinity and NaN cannot come out of `parseDocument`, but a value built in code can hold
    // them. The range test in `numberInRange` relies on this, as NaN would pass both of its
    // comparisons.
    if (!std::isfinite(result)) {
        fail(where, "expected a finite number");
    }
    return result;
}

double numberInRange(const Json& value, const std::string& where, double smallest, double largest,
                     std::string_view unit) {
    const double result = number(value, where);
    // Both ends belong to the range.
    if (result < smallest || result > largest) {
        // A stream writes 0.5 as "0.5", where `std::to_string` would give "0.500000".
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

std::vector<double> numbers(const Json& value, const std::string& where, std::size_t count) {
    // The length must match exactly, so callers can index up to `count` without checking again.
    if (!value.is_array() || value.size() != count) {
        fail(where, "expected a list of " + std::to_string(count) + " numbers");
    }
    std::vector<double> result;
    for (std::size_t i = 0; i < count; ++i) {
        // The index goes into the path, so an error names the element and not just the list.
        result.push_back(number(value[i], at(where, i)));
    }
    return result;
}

std::vector<std::string> texts(const Json& value, const std::string& where) {
    if (!value.is_array()) {
        fail(where, "expected a list of texts");
    }
    std::vector<std::string> result;
    // An empty list is accepted and gives an empty result.
    for (std::size_t i = 0; i < value.size(); ++i) {
        result.push_back(text(value[i], at(where, i)));
    }
    return result;
}

std::optional<std::string> optionalText(const Json& object, std::string_view key,
                                        const std::string& where) {
    // Nothing is returned only when the key is absent; a value of another type throws.
    if (const Json* value = member(object, key)) {
        return text(*value, at(where, key));
    }
    return std::nullopt;
}

}  // namespace quorvane::sim::scenarioJson
