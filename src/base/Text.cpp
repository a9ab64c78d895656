/*
 * Offers small text helpers that return new strings or plain values and share no state. Trimming,
 * numeric tests, counting and excerpts walk UTF-8 characters through forEachCharacter() with ICU's
 * properties, while the others work on bytes. The walkers accept ill-formed input and see it as
 * negative scalars; isWellFormedUtf8() is the one that rejects it.
 */
#include "base/Text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace quorvane::text {
namespace {

// Calls `visit(scalar, start, next)` for each character at bytes [start, next) until it returns
// false. An ill-formed sequence comes as U_SENTINEL (negative), which has no property.
template <class Visit>
void forEachCharacter(std::string_view text, Visit&& visit) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t length = text.size();
    std::size_t at = 0;
    while (at < length) {
        const std::size_t start = at;
        UChar32 scalar = 0;
        // Moves `at` past the sequence, ill-formed or not, so the loop always gets nearer the end.
        U8_NEXT(bytes, at, length, scalar);
        if (!visit(scalar, start, at)) {
            return;
        }
    }
}

bool isWhiteSpace(UChar32 scalar) {
    return scalar >= 0 && u_hasBinaryProperty(scalar, UCHAR_WHITE_SPACE);
}

bool isNumeric(UChar32 scalar) {
    return scalar >= 0 && u_getIntPropertyValue(scalar, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

}  // namespace

std::string lowercased(std::string_view text) {
    std::string result(text);
    // Changes ASCII letters only. Bytes of multi-byte characters are 0x80 or above and pass
    // through, so the length stays the same and UTF-8 stays intact.
    std::transform(result.begin(), result.end(), result.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return result;
}

std::string trimmed(std::string_view text) {
    // Starting crossed over means that text without a visible character leaves begin >= end and
    // gives an empty string. For "  a b " the walk ends with begin 2 and end 5, which keeps the
    // inner space.
    std::size_t begin = text.size();
    std::size_t end = 0;
    forEachCharacter(text, [&](UChar32 scalar, std::size_t start, std::size_t next) {
        if (!isWhiteSpace(scalar)) {
            begin = std::min(begin, start);
            end = next;
        }
        return true;
    });
    return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix);
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.ends_with(suffix);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Lower-casing keeps the length, so differing sizes settle the answer without building two
    // copies. Letters outside ASCII must match exactly.
    return a.size() == b.size() && lowercased(a) == lowercased(b);
}

bool isAllNumeric(std::string_view text) {
    // Stays true for empty text, because the visitor is not called then. Otherwise the first
    // character without a numeric type ends the walk.
    bool numeric = true;
    forEachCharacter(text, [&](UChar32 scalar, std::size_t, std::size_t) {
        numeric = isNumeric(scalar);
        return numeric;
    });
    return numeric;
}

// Counts code points, not what a reader sees as one character: a letter followed by a combining
// accent counts as two. An ill-formed sequence counts as one.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    forEachCharacter(text, [&](UChar32, std::size_t, std::size_t) {
        ++count;
        return true;
    });
    return count;
}

std::string quotedExcerpt(std::string_view text, std::size_t limit) {
    std::string result = "\"";
    std::size_t count = 0;
    bool cut = false;
    // Writes each byte as two hex digits: a newline becomes \x0a, and U+0085, two bytes in UTF-8,
    // becomes \xc2\x85.
    const auto escaped = [&result](std::string_view bytes) {
        static constexpr char digits[] = "0123456789abcdef";
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            result += "\\x";
            result += digits[byte >> 4];
            result += digits[byte & 0xf];
        }
    };
    forEachCharacter(text, [&](UChar32 scalar, std::size_t start, std::size_t next) {
        // Tested before counting, so the excerpt is marked as cut only when a further character
        // exists. With limit 3, "abc" comes out whole and "abcd" as "abc" with an ellipsis after
        // the closing quote. The limit counts source characters, so escapes can make the result
        // longer.
        if (count == limit) {
            cut = true;
            return false;
        }
        ++count;
        const std::string_view bytes = text.substr(start, next - start);
        if (scalar == '"' || scalar == '\\') {
            result += '\\';
            result += bytes;
        } else if (scalar < 0x20 || scalar == 0x7f || (scalar >= 0x80 && scalar < 0xa0)) {
            // Ill-formed sequences come as a negative scalar.
            escaped(bytes);
        } else {
            result += bytes;
        }
        return true;
    });
    result += cut ? "\"\u2026" : "\"";
    return result;
}

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto found = text.find(separator, start);
        // For the last part `found` is npos, and substr() clamps the huge count to the end of the
        // text. Empty parts are kept: "a,,b" gives three parts, and empty text gives one empty
        // part.
        parts.emplace_back(text.substr(start, found - start));
        if (found == std::string_view::npos) {
            return parts;
        }
        start = found + 1;
    }
}

std::string lastPathComponent(std::string_view path) {
    // Drops trailing slashes but keeps the last remaining character, so "/a/b//" gives "b" while
    // "/" and "//" both give "/".
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos || path.size() == 1) {
        return std::string(path);
    }
    return std::string(path.substr(slash + 1));
}

bool isWellFormedUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t smallest = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // Leads 0xc0 and 0xc1 could only encode values below 0x80, which take one byte, so they
        // fall through to the rejection, as do stray continuation bytes and leads above 0xf4.
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
            smallest = 0x80;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            smallest = 0x800;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            smallest = 0x10000;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is ill-formed; this also keeps the reads of
        // text[i + k] in range.
        if (i + length > text.size()) {
            return false;
        }
        // Keeps the payload bits of the lead byte. For e2 82 ac the mask is 0x0f, and the scalar
        // grows from 0x2 to 0x82 to 0x20ac.
        std::uint32_t scalar = lead & (0xff >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) {
                return false;
            }
            scalar = (scalar << 6) | (next & 0x3f);
        }
        // Rejects overlong forms (e0 80 80 decodes to 0, below 0x800), surrogates (ed a0 80
        // decodes to 0xd800) and values past the last code point.
        if (scalar < smallest || scalar > 0x10ffff || (scalar >= 0xd800 && scalar <= 0xdfff)) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace quorvane::text
