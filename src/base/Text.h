#pragma once

// Small text helpers on UTF-8 strings.

#include <string>
#include <string_view>
#include <vector>

namespace quorvane::text {

// ASCII lower case; other bytes are kept as they are.
std::string lowercased(std::string_view text);

// Removes leading and trailing white space and line breaks (ASCII and the Unicode space and
// line-separator characters).
std::string trimmed(std::string_view text);

bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// True when every character is a numeric character (decimal digits of any script, and the
// other Unicode numerals such as fullwidth or Arabic-Indic digits).
bool isAllNumeric(std::string_view text);

// The number of Unicode scalar values in valid UTF-8 (each invalid byte counts as one).
std::size_t characterCount(std::string_view text);

std::vector<std::string> split(std::string_view text, char separator);

// Last component of a slash-separated path ("" for "", the text itself when it has no slash).
std::string lastPathComponent(std::string_view path);

}  // namespace quorvane::text
