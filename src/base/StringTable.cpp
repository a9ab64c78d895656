/*
 * Reads strings files into key and text maps, picks the file that best fits a list of preferred
 * languages, and fills format patterns. Loading lists the folder, chooses a localisation by
 * comparing parsed language tags, then reads and parses that one file. Formatting looks up the
 * pattern and walks it once, copying plain characters and replacing placeholders. The formatter
 * and the function that lists placeholders share one placeholder reader, so they agree on what
 * counts as a placeholder.
 */
#include "base/StringTable.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>

#include "base/Text.h"

namespace quorvane {
namespace {

// A single forward pass over the text: at_ is the next unread character and never moves back. Make
// a new parser for each text, since parse() leaves the cursor at the end.
class StringsParser {
  public:
    StringsParser(std::string_view contents, std::string_view origin)
        : contents_(contents), origin_(origin) {}

    std::map<std::string, std::string, std::less<>> parse() {
        std::map<std::string, std::string, std::less<>> entries;
        // Space is skipped before the loop and after each entry, so the loop condition sees either
        // the next key or the true end. A file with only comments gives an empty map.
        skipSpaceAndComments();
        while (at_ < contents_.size()) {
            std::string key = quoted();
            skipSpaceAndComments();
            expect('=');
            skipSpaceAndComments();
            std::string value = quoted();
            skipSpaceAndComments();
            expect(';');
            skipSpaceAndComments();
            // emplace() keeps the first entry and reports false for a repeated key, which makes a
            // duplicate an error instead of a silent override.
            if (!entries.emplace(std::move(key), std::move(value)).second) {
                fail("a key appears twice");
            }
        }
        return entries;
    }

  private:
    [[noreturn]] void fail(std::string_view problem) const {
        const auto line =
            1 + std::count(contents_.begin(), contents_.begin() + static_cast<long>(at_), '\n');
        std::ostringstream message;
        message << origin_ << ":" << line << ": " << problem;
        throw StringTableFormatError(message.str());
    }

    void skipSpaceAndComments() {
        while (at_ < contents_.size()) {
            const char c = contents_[at_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++at_;
            } else if (contents_.substr(at_, 2) == "/*") {
                const auto end = contents_.find("*/", at_ + 2);
                if (end == std::string_view::npos) {
                    fail("a comment is not closed");
                }
                at_ = end + 2;
            } else if (contents_.substr(at_, 2) == "//") {
                const auto end = contents_.find('\n', at_);
                // A line comment may end with the file instead of a newline.
                at_ = end == std::string_view::npos ? contents_.size() : end + 1;
            } else {
                return;
            }
        }
    }

    // Does not skip space itself; callers do that first where space is allowed. The end of the
    // text fails like a wrong character.
    void expect(char wanted) {
        if (at_ >= contents_.size() || contents_[at_] != wanted) {
            fail(std::string("expected '") + wanted + "'");
        }
        ++at_;
    }

    // Writes the scalar as UTF-8, with six bits in each continuation byte. For 0xE9 the second
    // branch gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    static void appendUtf8(std::string& out, char32_t scalar) {
        if (scalar < 0x80) {
            out.push_back(static_cast<char>(scalar));
        } else if (scalar < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (scalar >> 6)));
            out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
        } else if (scalar < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (scalar >> 12)));
            out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (scalar >> 18)));
            out.push_back(static_cast<char>(0x80 | ((scalar >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
        }
    }

    // Starts on the opening quote and returns with the cursor just past the closing one. Line
    // breaks inside the quotes are kept as text, and two quotes in a row give an empty string.
    std::string quoted() {
        expect('"');
        std::string out;
        while (true) {
            if (at_ >= contents_.size()) {
                fail("a quoted text is not closed");
            }
            const char c = contents_[at_++];
            if (c == '"') {
                return out;
            }
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (at_ >= contents_.size()) {
                fail("a quoted text is not closed");
            }
            const char escaped = contents_[at_++];
            switch (escaped) {
                case 'n':
                    out.push_back('\n');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case '"':
                    out.push_back('"');
                    break;
                case '\\':
                    out.push_back('\\');
                    break;
                case 'U':
                case 'u': {
                    char32_t scalar = 0;
                    // Exactly four digits are read, so a digit after them is ordinary text. "00E9"
                    // builds up 0, 0, 14, then 14 * 16 + 9 = 233. The check before std::stoi keeps
                    // it from throwing its own exception on a character that is not a digit.
                    for (int i = 0; i < 4; ++i) {
                        if (at_ >= contents_.size() ||
                            !std::isxdigit(static_cast<unsigned char>(contents_[at_]))) {
                            fail("a \\U escape needs four hexadecimal digits");
                        }
                        scalar = scalar * 16 + static_cast<char32_t>(std::stoi(
                                                   std::string(1, contents_[at_++]), nullptr, 16));
                    }
                    appendUtf8(out, scalar);
                    break;
                }
                default:
                    fail(std::string("unknown escape \\") + escaped);
            }
        }
    }

    // Views only: both texts must outlive the parser. The map that parse() returns owns its
    // strings.
    std::string_view contents_;
    std::string_view origin_;
    std::size_t at_ = 0;
};

// "zh_Hans-CN" → {"zh", "Hans", "CN"}; a script is four letters, a region two letters or digits.
struct LanguageTag {
    std::string language;
    std::string script;
    std::string region;
};

// Pieces after the language are told apart by length alone, and the first of each kind counts; a
// piece of another length is ignored. Everything is lowercased, so tags compare without regard to
// case.
LanguageTag parseTag(std::string_view tag) {
    std::string normal(tag);
    std::replace(normal.begin(), normal.end(), '_', '-');
    const auto parts = text::split(normal, '-');
    LanguageTag result{text::lowercased(parts.front()), {}, {}};
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].size() == 4 && result.script.empty()) {
            result.script = text::lowercased(parts[i]);
        } else if ((parts[i].size() == 2 || parts[i].size() == 3) && result.region.empty()) {
            result.region = text::lowercased(parts[i]);
        }
    }
    // Chinese without a script follows the usual region convention.
    if (result.language == "zh" && result.script.empty()) {
        // Applies to offered and wanted tags alike. "zh-TW" becomes "hant", while plain "zh"
        // becomes "hans" and so cannot serve "zh-TW".
        const bool traditional =
            result.region == "tw" || result.region == "hk" || result.region == "mo";
        result.script = traditional ? "hant" : "hans";
    }
    return result;
}

// Not symmetric: the offered tag may be less specific than the wanted one, but not more. "en"
// serves "en-GB", while "en-GB" does not serve "en".
bool serves(const LanguageTag& offered, const LanguageTag& wanted) {
    if (offered.language != wanted.language) {
        return false;
    }
    if (!offered.script.empty() && offered.script != wanted.script) {
        return false;
    }
    return offered.region.empty() || offered.region == wanted.region;
}

std::string readFile(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as stored, without newline translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// The end is set even for a position out of range, so callers can copy or name the whole
// placeholder.
struct Placeholder {
    std::size_t end;                      // one past the placeholder
    std::optional<std::size_t> position;  // "n$", from 1
    bool valid;                           // false for a position out of range
    FormatArgumentKind kind;
};

// Reads the placeholder whose '%' is at pattern[at]: an optional position "n$", up to two "l",
// and a conversion. Nothing when no conversion this formatter knows follows.
std::optional<Placeholder> readPlaceholder(std::string_view pattern, std::size_t at) {
    Placeholder result{at + 1, std::nullopt, true, FormatArgumentKind::text};
    // Digits are scanned with a separate cursor because they count only when '$' follows. In "%5d"
    // the result still ends at the '5', which is no conversion, so the '%' is plain text.
    std::size_t digitsEnd = result.end;
    std::size_t position = 0;
    while (digitsEnd < pattern.size() &&
           std::isdigit(static_cast<unsigned char>(pattern[digitsEnd]))) {
        // Stop counting once out of range, so that no length of digits can overflow.
        position = std::min(position * 10 + static_cast<std::size_t>(pattern[digitsEnd] - '0'),
                            maxFormatPosition + 1);
        ++digitsEnd;
    }
    if (digitsEnd > result.end && digitsEnd < pattern.size() && pattern[digitsEnd] == '$') {
        result.position = position;
        // "%0$@" fails the lower bound. "%123$@" has been capped at 100 and fails the upper one.
        result.valid = position >= 1 && position <= maxFormatPosition;
        result.end = digitsEnd + 1;
    }
    for (int length = 0; length < 2 && result.end < pattern.size() && pattern[result.end] == 'l';
         ++length) {
        ++result.end;
    }
    // The pattern stopped before a conversion, as in a trailing "%" or "%1$l".
    if (result.end >= pattern.size()) {
        return std::nullopt;
    }
    switch (pattern[result.end]) {
        case '@':
            result.kind = FormatArgumentKind::text;
            break;
        case 'd':
        case 'i':
        case 'u':
            result.kind = FormatArgumentKind::integer;
            break;
        default:
            return std::nullopt;
    }
    // Steps over the conversion: for "%2$ld" at 0, the end is 3 after the '$', 4 after the 'l' and
    // 5 here.
    ++result.end;
    return result;
}

}  // namespace

StringTable::StringTable(std::string localization,
                         std::map<std::string, std::string, std::less<>> entries)
    : localization_(std::move(localization)), entries_(std::move(entries)) {}

std::map<std::string, std::string, std::less<>> StringTable::parse(std::string_view contents,
                                                                   std::string_view origin) {
    return StringsParser(contents, origin).parse();
}

std::vector<std::string> StringTable::availableLocalizations(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    // With an error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".strings") {
            found.push_back(entry.path().stem().string());
        }
    }
    // Directory order is unspecified; sorting makes the choice between equally good localisations
    // repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

std::string StringTable::chooseLocalization(const std::vector<std::string>& available,
                                            const std::vector<std::string>& preferred) {
    // The order of preference outranks closeness: with "fr-CA" before "en-GB", an offered "fr"
    // wins over an exact "en-GB".
    for (const auto& wanted : preferred) {
        if (wanted.empty()) {
            continue;
        }
        const auto wantedTag = parseTag(wanted);
        // The most specific offered localisation that serves the wanted one wins.
        const std::string* best = nullptr;
        // Below the lowest score, so that a match on the language alone, which scores 0, is still
        // taken.
        int bestScore = -1;
        for (const auto& offered : available) {
            const auto offeredTag = parseTag(offered);
            if (!serves(offeredTag, wantedTag)) {
                continue;
            }
            // A script weighs more than a region. For a wanted "sr-Latn-RS", "sr" scores 0,
            // "sr-RS" 1, "sr-Latn" 2 and the full tag 3. On a tie the earlier one in the list
            // stays.
            const int score =
                (offeredTag.script.empty() ? 0 : 2) + (offeredTag.region.empty() ? 0 : 1);
            if (score > bestScore) {
                best = &offered;
                bestScore = score;
            }
        }
        if (best) {
            return *best;
        }
    }
    // Returned whether or not it is in the available list; load() then throws if its file cannot
    // be read.
    return std::string(developmentLocalization);
}

StringTable StringTable::load(const std::filesystem::path& folder,
                              const std::vector<std::string>& preferredLocalizations) {
    const auto chosen = chooseLocalization(availableLocalizations(folder), preferredLocalizations);
    const auto path = folder / (chosen + ".strings");
    // The temporary strings live until the end of this statement, which is longer than the parser
    // that views them.
    return StringTable(chosen, parse(readFile(path), path.string()));
}

std::string StringTable::text(std::string_view key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? std::string(key) : found->second;
}

std::string StringTable::format(std::string_view key,
                                std::initializer_list<FormatArgument> arguments) const {
    // For a missing key the key itself is the pattern, so placeholders inside it are filled too.
    return formatText(text(key), std::vector<FormatArgument>(arguments));
}

// Positioned and unpositioned placeholders can be mixed, as only the latter advance nextArgument.
// "%2$@: %d" with 3 and "Files" gives "Files: 3".
std::string formatText(std::string_view pattern, const std::vector<FormatArgument>& arguments) {
    std::string out;
    std::size_t nextArgument = 0;
    std::size_t at = 0;
    while (at < pattern.size()) {
        if (pattern[at] != '%') {
            out.push_back(pattern[at++]);
            continue;
        }
        // Must come before the placeholder is read; otherwise "%%d" would give a percent sign
        // followed by an argument.
        if (pattern.substr(at, 2) == "%%") {
            out.push_back('%');
            at += 2;
            continue;
        }
        const auto placeholder = readPlaceholder(pattern, at);
        if (!placeholder) {
            // A '%' that starts no placeholder is copied, and reading goes on with the character
            // after it.
            out.push_back(pattern[at++]);
            continue;
        }
        const std::size_t index = placeholder->position.value_or(nextArgument + 1) - 1;
        if (!placeholder->position) {
            ++nextArgument;
        }
        // valid is tested first: for position 0 the subtraction above wraps around, and that index
        // must not be used.
        if (!placeholder->valid || index >= arguments.size()) {
            out.append(pattern.substr(at, placeholder->end - at));
        } else {
            // The argument's own type decides how it is written; the placeholder's kind is not
            // consulted here.
            std::visit(
                [&](const auto& value) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
                        out.append(value);
                    } else {
                        out.append(std::to_string(value));
                    }
                },
                arguments[index]);
        }
        at = placeholder->end;
    }
    return out;
}

// Lets a caller compare what two patterns take. "%2$@ %d" gives argument 1 as text, then argument
// 0 as an integer. An argument named twice is listed twice.
std::vector<FormatPlaceholder> formatPlaceholders(std::string_view pattern) {
    std::vector<FormatPlaceholder> found;
    std::size_t nextArgument = 0;
    for (std::size_t at = 0; at < pattern.size();) {
        if (pattern.substr(at, 2) == "%%") {
            at += 2;
            continue;
        }
        const auto placeholder = pattern[at] == '%' ? readPlaceholder(pattern, at) : std::nullopt;
        if (!placeholder) {
            ++at;
            continue;
        }
        if (!placeholder->valid) {
            throw StringTableFormatError(
                "the position of " + std::string(pattern.substr(at, placeholder->end - at)) +
                " is not between 1 and " + std::to_string(maxFormatPosition));
        }
        // Must count as formatText() does: a positioned placeholder leaves nextArgument alone.
        const std::size_t index =
            placeholder->position ? *placeholder->position - 1 : nextArgument++;
        found.push_back({index, placeholder->kind});
        at = placeholder->end;
    }
    return found;
}

}  // namespace quorvane
