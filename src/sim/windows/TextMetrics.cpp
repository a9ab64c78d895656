/*
 * Estimates how much room text takes from built-in character advances, and breaks text into lines
 * by the same measure. width decodes the text with nextCharacter and adds up what advance gives
 * for each character. wrap splits the text at line breaks, and wrapParagraph then fills lines word
 * by word, leaving words that are too wide to breakWord. Decisions about what fits go through
 * TextMetrics::width, so they include the rounding that callers of width see.
 */
#include "sim/windows/TextMetrics.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace quorvane::sim {
namespace {

constexpr std::string_view ellipsis = "\xE2\x80\xA6";

// Decodes one UTF-8 scalar at `index` and moves past it; an invalid byte counts as one
// character of its own.
char32_t nextCharacter(std::string_view text, std::size_t& index) {
    const auto lead = static_cast<unsigned char>(text[index]);
    int length = 1;
    char32_t value = lead;
    if (lead >= 0xF0 && lead < 0xF8) {
        length = 4;
        value = lead & 0x07;
    } else if (lead >= 0xE0) {
        // Lead bytes from 0xF8 up also land here and get length 1, so they are returned as single
        // characters below.
        length = lead < 0xF0 ? 3 : 1;
        value = lead & 0x0F;
    } else if (lead >= 0xC0) {
        length = 2;
        value = lead & 0x1F;
    }
    // Also catches stray continuation bytes and a sequence cut off by the end of the text. At
    // least one byte is consumed in every case, which the callers' loops need in order to end.
    if (length == 1 || index + length > text.size()) {
        ++index;
        return lead;
    }
    for (int i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[index + i]);
        // Not a continuation byte, so only the lead is consumed and decoding resumes at the byte
        // after it.
        if ((byte & 0xC0) != 0x80) {
            ++index;
            return lead;
        }
        // Each continuation byte adds six bits: 0xC3 0xA9 starts with 0x03 and becomes (0x03 << 6)
        // | 0x29 = 0xE9.
        value = (value << 6) | (byte & 0x3F);
    }
    index += length;
    return value;
}

// Mostly East Asian scripts and emoji, which advance counts as one full font size.
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || c >= 0x20000;
}

// Advances of the printable ASCII characters in thousandths of the font size, regular and bold,
// as the font pictures prefer draws them, so that measured text fits where it is drawn.
constexpr std::array<std::uint16_t, 95> regularAdvances{
    318, 401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361,  318, 337, 636, 636, 636,
    636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531, 1000, 684, 686, 698, 770, 632,
    575, 775, 752, 295, 295, 656, 557, 863, 748, 787, 603, 787, 695, 635,  611, 732, 684, 989, 685,
    611, 685, 390, 337, 390, 838, 500, 500, 613, 635, 550, 635, 615, 352,  635, 634, 278, 278, 579,
    278, 974, 634, 612, 635, 635, 411, 521, 392, 634, 592, 818, 592, 592,  525, 636, 337, 636, 838};
constexpr std::array<std::uint16_t, 95> boldAdvances{
    348,  456, 521, 838, 696, 1002, 872, 306,  457, 457, 523, 838, 380, 415,  380, 365,
    696,  696, 696, 696, 696, 696,  696, 696,  696, 696, 400, 400, 838, 838,  838, 580,
    1000, 774, 762, 734, 830, 683,  683, 821,  837, 372, 372, 775, 637, 995,  837, 850,
    733,  850, 770, 720, 682, 812,  774, 1103, 771, 724, 725, 457, 365, 457,  838, 500,
    500,  675, 716, 593, 716, 678,  435, 716,  712, 343, 343, 665, 343, 1042, 712, 687,
    716,  716, 493, 595, 478, 712,  652, 924,  645, 652, 582, 712, 365, 712,  838};

// Semibold text is measured with the bold table, and every other weight with the regular one.
bool isBold(platform::Font::Weight weight) {
    return weight == platform::Font::Weight::semibold || weight == platform::Font::Weight::bold;
}

// The advance of a character in units of the font size.
double advance(char32_t c, bool bold) {
    if (c >= 0x20 && c < 0x7F) {
        // The tables start at the space character: "A" is 0x41, so index 33, and its regular
        // advance of 684 makes 6.84 at font size 10.
        return (bold ? boldAdvances : regularAdvances)[c - 0x20] / 1000.0;
    }
    // Combining marks, zero-width characters and the variation selector add nothing, so a letter
    // with a combining accent is as wide as the letter alone.
    if ((c >= 0x0300 && c <= 0x036F) || c == 0x200B || c == 0x200D || c == 0xFE0F) {
        return 0;
    }
    if (isWide(c) || c == 0x2026 || c == 0x2318) {
        return 1.0;
    }
    // One flat estimate for everything else, control characters such as tabs included.
    return 0.64;
}

std::vector<std::string_view> paragraphs(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t start = 0;
    // Running one step past the last character closes the final paragraph. Empty text gives one
    // empty paragraph, and "a\n" gives "a" and an empty one.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            result.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return result;
}

// Breaks a word wider than `width` between characters.
void breakWord(std::string_view word, const platform::Font& font, double width,
               std::vector<std::string>& lines, std::string& line) {
    std::size_t index = 0;
    while (index < word.size()) {
        const std::size_t start = index;
        nextCharacter(word, index);
        const std::string_view character = word.substr(start, index - start);
        // An empty line takes its first character even if that is too wide, so every line makes
        // progress. The last piece stays in `line`, where the next word may join it.
        if (!line.empty() && TextMetrics::width(line + std::string(character), font) > width) {
            lines.push_back(std::move(line));
            line.clear();
        }
        line += character;
    }
}

void wrapParagraph(std::string_view paragraph, const platform::Font& font, double width,
                   std::vector<std::string>& lines) {
    std::string line;
    std::size_t start = 0;
    // Including the end position lets an empty paragraph pass once and turns a trailing space into
    // an empty last word, which keeps the space.
    while (start <= paragraph.size()) {
        std::size_t end = paragraph.find(' ', start);
        if (end == std::string_view::npos) {
            end = paragraph.size();
        }
        const std::string_view word = paragraph.substr(start, end - start);
        // The space is added only after existing text, so spaces at the start of a line are
        // dropped, while repeated spaces inside it survive as empty words.
        const std::string candidate =
            line.empty() ? std::string(word) : line + " " + std::string(word);
        if (TextMetrics::width(candidate, font) <= width) {
            line = candidate;
        } else {
            if (!line.empty()) {
                lines.push_back(std::move(line));
                // A moved-from string has no specified content, so it is cleared before reuse.
                line.clear();
            }
            if (TextMetrics::width(word, font) <= width) {
                line = std::string(word);
            } else {
                breakWord(word, font, width, lines, line);
            }
        }
        start = end + 1;
    }
    // Runs even when the line is empty, so blank paragraphs keep a line of their own.
    lines.push_back(std::move(line));
}

}  // namespace

double TextMetrics::width(std::string_view text, const platform::Font& font) {
    const bool bold = isBold(font.weight);
    double units = 0;
    std::size_t index = 0;
    while (index < text.size()) {
        units += advance(nextCharacter(text, index), bold);
    }
    // Rounds up to whole units. The small subtraction keeps a rounding error, such as
    // 12.0000000001, from becoming 13.
    return std::ceil(units * font.size - 1e-9);
}

double TextMetrics::lineHeight(const platform::Font& font) {
    return std::ceil(font.size * 1.2 - 1e-9);
}

std::vector<std::string> TextMetrics::wrap(std::string_view text, const platform::Font& font,
                                           double width) {
    std::vector<std::string> lines;
    for (std::string_view paragraph : paragraphs(text)) {
        wrapParagraph(paragraph, font, width, lines);
    }
    return lines;
}

std::vector<std::string> TextMetrics::wrap(std::string_view text, const platform::Font& font,
                                           double width, int maximumLines) {
    std::vector<std::string> lines = wrap(text, font, width);
    // A limit of zero or less means no limit, and only text that was cut gets the ellipsis.
    if (maximumLines > 0 && lines.size() > static_cast<std::size_t>(maximumLines)) {
        lines.resize(static_cast<std::size_t>(maximumLines));
        lines.back() += ellipsis;
    }
    return lines;
}

}  // namespace quorvane::sim
