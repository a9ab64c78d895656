#include "base/Text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace quorvane::text {
namespace {

struct Decoded {
    char32_t scalar;
    std::size_t length;
};

// Decodes one UTF-8 sequence; an invalid byte decodes as itself with length 1.
Decoded decode(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    auto continuation = [&](std::size_t offset) -> std::optional<char32_t> {
        if (at + offset >= text.size()) {
            return std::nullopt;
        }
        const auto next = static_cast<unsigned char>(text[at + offset]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        return next & 0x3F;
    };
    auto sequence = [&](std::size_t length, char32_t lead) -> Decoded {
        char32_t scalar = lead;
        for (std::size_t i = 1; i < length; ++i) {
            const auto part = continuation(i);
            if (!part) {
                return {byte, 1};
            }
            scalar = (scalar << 6) | *part;
        }
        return {scalar, length};
    };
    if (byte < 0x80) {
        return {byte, 1};
    }
    if ((byte & 0xE0) == 0xC0) {
        return sequence(2, byte & 0x1F);
    }
    if ((byte & 0xF0) == 0xE0) {
        return sequence(3, byte & 0x0F);
    }
    if ((byte & 0xF8) == 0xF0) {
        return sequence(4, byte & 0x07);
    }
    return {byte, 1};
}

bool isWhitespaceOrNewline(char32_t c) {
    switch (c) {
        case U' ':
        case U'\t':
        case U'\n':
        case U'\r':
        case U'\v':
        case U'\f':
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

// Decimal digit blocks: each range holds ten consecutive digits.
constexpr std::array<char32_t, 24> decimalDigitStarts = {
    0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66,  0x0AE6,
    0x0B66, 0x0BE6, 0x0C66, 0x0CE6, 0x0D66, 0x0E50, 0x0ED0,  0x0F20,
    0x1040, 0x17E0, 0x1810, 0x1946, 0xA8D0, 0xFF10, 0x1D7CE, 0x1D7D8};

constexpr std::array<std::pair<char32_t, char32_t>, 12> otherNumeralRanges = {{
    {0x00B2, 0x00B3},
    {0x00B9, 0x00B9},
    {0x00BC, 0x00BE},
    {0x2070, 0x2070},
    {0x2074, 0x2079},
    {0x2080, 0x2089},
    {0x2150, 0x2189},
    {0x2460, 0x249B},
    {0x24EA, 0x24FF},
    {0x2776, 0x2793},
    {0x3021, 0x3029},
    {0x3251, 0x325F},
}};

// Ideographs that carry a numeric value (zero to ten, hundred, thousand, ten thousand, 10^8).
constexpr std::u32string_view ideographicNumerals = U"〇零一二三四五六七八九十百千万萬亿億";

bool isNumeric(char32_t c) {
    for (char32_t start : decimalDigitStarts) {
        if (c >= start && c < start + 10) {
            return true;
        }
    }
    for (auto [low, high] : otherNumeralRanges) {
        if (c >= low && c <= high) {
            return true;
        }
    }
    return ideographicNumerals.find(c) != std::u32string_view::npos;
}

}  // namespace

std::string lowercased(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return result;
}

std::string trimmed(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const auto decoded = decode(text, begin);
        if (!isWhitespaceOrNewline(decoded.scalar)) {
            break;
        }
        begin += decoded.length;
    }
    std::size_t end = begin;
    for (std::size_t at = begin; at < text.size();) {
        const auto decoded = decode(text, at);
        at += decoded.length;
        if (!isWhitespaceOrNewline(decoded.scalar)) {
            end = at;
        }
    }
    return std::string(text.substr(begin, end - begin));
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix);
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.ends_with(suffix);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && lowercased(a) == lowercased(b);
}

bool isAllNumeric(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = decode(text, at);
        if (!isNumeric(decoded.scalar)) {
            return false;
        }
        at += decoded.length;
    }
    return true;
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) {
        at += decode(text, at).length;
    }
    return count;
}

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto found = text.find(separator, start);
        parts.emplace_back(text.substr(start, found - start));
        if (found == std::string_view::npos) {
            return parts;
        }
        start = found + 1;
    }
}

std::string lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos || path.size() == 1) {
        return std::string(path);
    }
    return std::string(path.substr(slash + 1));
}

}  // namespace quorvane::text
