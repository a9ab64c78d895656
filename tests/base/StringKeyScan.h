#pragma once

// Finds the string-table keys that source code looks up, from the code itself.
//
// A lookup is a call of `text` or `format` on an object whose name ends in "strings"
// (`strings.text(key)`, `strings_.format(key, {...})`). Its key is a sum of parts, each of which
// must be one of:
// - a string literal, or a constant defined as one (`keyPrefix` for `constexpr ... keyPrefix =
//   "layout.error."`), also inside `std::string(...)`;
// - the variable of a range-for over a table of braced entries (`for (auto& [key, symbol] :
//   systemExtras)`): each entry's text at the variable's place;
// - anything else inside an error type's own file (the file named after a class deriving from
//   `Error`): the error's raw values, that is the texts of its `rawValueTable`, or else the first
//   argument of every construction of the type (`throw PlacementError("side", ...)`).
// A lookup the scanner cannot resolve is reported as a problem, never skipped.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::test {

struct StringKeyUse {
    enum class Lookup { text, format };

    std::string key;
    std::string place;  // "file:line"
    Lookup lookup;
    // The number of arguments of a `format` given as a braced list.
    std::optional<std::size_t> argumentCount;
};

struct StringKeyScan {
    std::vector<StringKeyUse> uses;
    std::vector<std::string> problems;  // "file:line: what"
};

// `sources` maps a file's path (its stem names its main type) to its contents.
StringKeyScan scanStringKeys(const std::map<std::string, std::string>& sources);

// Reads every .h and .cpp file below `folder`, keyed by the path relative to it.
std::map<std::string, std::string> readSources(const std::string& folder);

}  // namespace quorvane::test
