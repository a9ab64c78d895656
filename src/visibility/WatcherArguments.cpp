/*
 * Turns the watcher's command line into checked values, and gives each refusal its exit status and
 * message. parse() applies its checks in a fixed order and returns the first refusal it meets, so
 * values come out only when all of them pass. The two text parsers accept a number only when it
 * fills the whole text. No state is kept between calls.
 */
#include "visibility/WatcherArguments.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "visibility/SettingsApplication.h"

namespace quorvane {
namespace {

// Process identifiers 0 and 1 are never an application's.
constexpr std::int32_t smallestProcessIdentifier = 2;

// A leading "+" is taken; what follows must then be a digit (from_chars takes "-" itself).
std::string_view withoutPlus(std::string_view text) {
    // "+5" becomes "5", while "+-5" stays as it is and is refused, because from_chars accepts no
    // plus sign. Without the digit test it would read as -5.
    if (text.size() > 1 && text.front() == '+' && text[1] >= '0' && text[1] <= '9') {
        return text.substr(1);
    }
    return text;
}

}  // namespace

int exitStatus(WatcherRefusal refusal) {
    switch (refusal) {
        case WatcherRefusal::arguments:
            return 2;
        case WatcherRefusal::parent:
            return 3;
        case WatcherRefusal::executable:
            return 4;
        case WatcherRefusal::standardInput:
            return 5;
        case WatcherRefusal::instance:
            return 6;
        case WatcherRefusal::output:
            return 7;
    }
    return 2;
}

std::string_view describe(WatcherRefusal refusal) {
    switch (refusal) {
        case WatcherRefusal::arguments:
            return "expected --watch-owned-settings OWNER SETTINGS LAUNCHTIME";
        case WatcherRefusal::parent:
            return "the owner is not the process that started the watcher";
        case WatcherRefusal::executable:
            return "the owner runs another program";
        case WatcherRefusal::standardInput:
            return "standard input is not a pipe";
        case WatcherRefusal::instance:
            return "no such hidden Settings instance";
        case WatcherRefusal::output:
            return "standard output cannot be written safely";
    }
    return "refused";
}

bool WatcherArguments::isRequested(std::span<const std::string_view> arguments) {
    // Looks at every position, while parse() accepts the flag only at index 1: a misplaced flag
    // still counts as a request, which parse() then refuses.
    return std::find(arguments.begin(), arguments.end(), settingsApplication::watcherArgument) !=
           arguments.end();
}

std::optional<std::int32_t> WatcherArguments::parseProcessIdentifier(std::string_view text) {
    text = withoutPlus(text);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12x" stops before the end of the text and "2147483648" reports a range error. A negative
    // number passes here and is refused by parse()'s lower bound.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> WatcherArguments::parseLaunchTime(std::string_view text) {
    text = withoutPlus(text);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", and a NaN would compare equal to no launch time at
    // all.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string WatcherArguments::formatLaunchTime(double seconds) {
    char buffer[64];
    // Without a format or precision, to_chars writes the shortest text that reads back exactly:
    // 0.1 gives "0.1".
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    return error == std::errc{} ? std::string(buffer, end) : std::string();
}

std::variant<WatcherArguments, WatcherRefusal> WatcherArguments::parse(
    std::span<const std::string_view> arguments, std::int32_t parent, std::int32_t self) {
    // The path, the flag and three values make five; the size is tested first because the indexing
    // below relies on it.
    if (arguments.size() != 5 || arguments[1] != settingsApplication::watcherArgument) {
        return WatcherRefusal::arguments;
    }
    const auto owner = parseProcessIdentifier(arguments[2]);
    if (!owner || *owner < smallestProcessIdentifier) {
        return WatcherRefusal::arguments;
    }
    // Compared before the remaining values are parsed, so a wrong owner is reported as such even
    // when they are malformed too.
    if (*owner != parent) {
        return WatcherRefusal::parent;
    }
    const auto settings = parseProcessIdentifier(arguments[3]);
    // The instance to watch can be neither the owner nor the watcher itself.
    if (!settings || *settings < smallestProcessIdentifier || *settings == *owner ||
        *settings == self) {
        return WatcherRefusal::arguments;
    }
    const auto launchTime = parseLaunchTime(arguments[4]);
    if (!launchTime) {
        return WatcherRefusal::arguments;
    }
    return WatcherArguments{*owner, *settings, *launchTime};
}

}  // namespace quorvane
