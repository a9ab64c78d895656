#pragma once

// Small text helpers on UTF-8 strings. Character properties are Unicode's (through ICU), never
// the C locale's, so results do not change with the environment.

#include <string>
#include <string_view>
#include <vector>

namespace quorvane::text {

// ASCII lower case ('A'–'Z' only); every other byte is kept as it is, whatever the locale.
std::string lowercased(std::string_view text);

// Removes leading and trailing characters with Unicode's White_Space property (spaces, tabs,
// line and paragraph breaks).
std::string trimmed(std::string_view text);

bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// True when every character has a Unicode Numeric_Type other than None: digits of any script,
// other numerals (superscripts, fractions, Roman numerals) and numeric ideographs. Ill-formed
// UTF-8 is not numeric. True for "".
bool isAllNumeric(std::string_view text);

// The number of Unicode scalar values; each ill-formed sequence (its longest start that could
// begin a valid one, or a single byte) counts as one.
std::size_t characterCount(std::string_view text);

// Well-formed UTF-8 (no overlong forms, surrogates or scalars past U+10FFFF): the platform's
// texts always are, and only such a text survives a round trip through other encodings.
bool isWellFormedUtf8(std::string_view text);

// The text in double quotes for a message: at most `limit` characters of it (then "…" after
// the closing quote), a quote or backslash preceded by a backslash, and control characters and
// bytes that are not well-formed UTF-8 as \xNN. So a message stays one short, readable line
// whatever the user gave.
std::string quotedExcerpt(std::string_view text, std::size_t limit = 80);

std::vector<std::string> split(std::string_view text, char separator);

// Last component of a slash-separated path ("" for "", the text itself when it has no slash).
std::string lastPathComponent(std::string_view path);

}  // namespace quorvane::text
