#pragma once

// The application's string tables: one file per localisation in resources/strings/, named
// "<localisation>.strings", in the platform's strings-file syntax:
//
//     /* A comment. */
//     "shelf.title" = "Hidden Items";
//
// Texts are looked up by key; a key the table lacks shows as the key itself. Formats take their
// arguments in order with "%@" (text) and "%d", "%i" or "%u" (integer, optionally with "l" or
// "ll": "%ld", "%lu"), or by position with "%1$@", "%2$ld" and so on, from 1 to
// maxFormatPosition; "%%" is a percent sign.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvane {

using FormatArgument = std::variant<std::string, std::int64_t>;

// The highest argument position a format may name ("%99$@").
inline constexpr std::size_t maxFormatPosition = 99;

enum class FormatArgumentKind { text, integer };

// One placeholder of a format: the argument it takes (counted from 0) and as what.
struct FormatPlaceholder {
    std::size_t argument;
    FormatArgumentKind kind;
    friend auto operator<=>(const FormatPlaceholder&, const FormatPlaceholder&) = default;
};

// A strings file that cannot be parsed; what() names the file and the line.
class StringTableFormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class StringTable {
  public:
    // The localisation used when no preferred one is available.
    static constexpr std::string_view developmentLocalization = "en";

    StringTable() = default;
    StringTable(std::string localization, std::map<std::string, std::string, std::less<>> entries);

    // Loads the table of the first preferred localisation that the folder offers (a region or a
    // script the folder lacks is dropped: "en-GB" uses "en", "zh-CN" uses "zh-Hans"), or the
    // development localisation. Throws StringTableFormatError for a malformed file and
    // std::runtime_error when the chosen file cannot be read.
    static StringTable load(const std::filesystem::path& folder,
                            const std::vector<std::string>& preferredLocalizations);

    // Parses the contents of one strings file; `origin` names it in error messages.
    static std::map<std::string, std::string, std::less<>> parse(std::string_view contents,
                                                                 std::string_view origin);

    // The localisations the folder offers, sorted.
    static std::vector<std::string> availableLocalizations(const std::filesystem::path& folder);

    // Which of `available` serves the preferred list (see load()).
    static std::string chooseLocalization(const std::vector<std::string>& available,
                                          const std::vector<std::string>& preferred);

    const std::string& localization() const { return localization_; }
    bool contains(std::string_view key) const { return entries_.find(key) != entries_.end(); }
    std::string text(std::string_view key) const;
    std::string format(std::string_view key, std::initializer_list<FormatArgument> arguments) const;
    const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }

  private:
    std::string localization_{developmentLocalization};
    std::map<std::string, std::string, std::less<>> entries_;
};

// Fills a format pattern (syntax above). A missing argument, or a position out of range, leaves
// its placeholder as it is.
std::string formatText(std::string_view pattern, const std::vector<FormatArgument>& arguments);

// The placeholders of a format pattern in order, read as formatText() reads them. Throws
// StringTableFormatError for a position out of range.
std::vector<FormatPlaceholder> formatPlaceholders(std::string_view pattern);

}  // namespace quorvane
