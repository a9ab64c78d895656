/*
 * Turns a SessionArguments into the word list for an application process and reads that list back
 * inside the process. encode() and parse() must agree: a flag written by one and unknown to the
 * other makes the new process throw. Numbers travel as decimal text and pass through one strict
 * reader. The application's own arguments come last, behind "--", so they may look like flags
 * themselves.
 */
#include "cli/SessionArguments.h"

#include <charconv>
#include <stdexcept>

namespace quorvane::cli {
namespace {

// Takes the whole text or nothing: from_chars must stop exactly at the end, so "12x", an empty
// text and a number too large for long long all throw. A minus sign is accepted here.
long long sessionNumber(std::string_view flag, std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw std::invalid_argument(std::string(flag) + " needs a number");
    }
    return value;
}

}  // namespace

// Looks at the first word alone, so the same flag further along does not select this mode.
bool SessionArguments::isRequested(std::span<const std::string_view> arguments) {
    return !arguments.empty() && arguments.front() == flag;
}

SessionArguments SessionArguments::parse(std::span<const std::string_view> arguments) {
    if (!isRequested(arguments)) {
        throw std::invalid_argument("not an application process");
    }
    SessionArguments result;
    std::size_t i = 1;
    // Moves `i` onto the flag's value, and the loop's own ++i then moves past it: with "--home" at
    // index 3 it answers word 4 and the loop goes on at 5. The value is taken as it stands, even
    // when it is empty.
    const auto value = [&](std::string_view name) {
        if (i + 1 >= arguments.size()) {
            throw std::invalid_argument(std::string(name) + " needs a value");
        }
        return arguments[++i];
    };
    for (; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // The break keeps the loop from judging the application's arguments as flags of this mode.
        if (argument == "--") {
            result.applicationArguments.assign(arguments.begin() + i + 1, arguments.end());
            break;
        }
        if (argument == "--report-fd") {
            result.reportDescriptor = static_cast<int>(sessionNumber(argument, value(argument)));
        } else if (argument == "--scenario") {
            result.scenario = value(argument);
        } else if (argument == "--home") {
            result.home = value(argument);
        } else if (argument == "--script") {
            result.script = value(argument);
        } else if (argument == "--screenshots") {
            result.screenshots = value(argument);
        } else if (argument == "--first-line") {
            result.firstLine = static_cast<int>(sessionNumber(argument, value(argument)));
        } else if (argument == "--screenshots-taken") {
            result.screenshotsTaken = static_cast<int>(sessionNumber(argument, value(argument)));
        } else if (argument == "--first-failure") {
            result.firstFailure = static_cast<int>(sessionNumber(argument, value(argument)));
        } else if (argument == "--live") {
            result.input = Input::liveWindows;
        } else if (argument == "--process-identifier") {
            result.processIdentifier =
                static_cast<std::int32_t>(sessionNumber(argument, value(argument)));
        } else {
            throw std::invalid_argument("unexpected argument " + std::string(argument));
        }
    }
    // The defaults, -1 and two empty paths, show that a flag was left out; an explicit negative
    // descriptor or empty path is refused the same way.
    if (result.reportDescriptor < 0 || result.scenario.empty() || result.home.empty()) {
        throw std::invalid_argument("--report-fd, --scenario and --home are needed");
    }
    return result;
}

std::vector<std::string> SessionArguments::encode() const {
    std::vector<std::string> result{std::string(flag),
                                    "--report-fd",
                                    std::to_string(reportDescriptor),
                                    "--scenario",
                                    scenario.string(),
                                    "--home",
                                    home.string(),
                                    "--screenshots",
                                    screenshots.string(),
                                    "--first-line",
                                    std::to_string(firstLine),
                                    "--screenshots-taken",
                                    std::to_string(screenshotsTaken),
                                    "--first-failure",
                                    std::to_string(firstFailure)};
    // Left out when there is none, so that parse() leaves `script` unset and the process reads
    // standard input.
    if (script) {
        result.insert(result.end(), {"--script", script->string()});
    }
    if (input == Input::liveWindows) {
        result.emplace_back("--live");
    }
    if (processIdentifier) {
        result.insert(result.end(), {"--process-identifier", std::to_string(*processIdentifier)});
    }
    result.emplace_back("--");
    result.insert(result.end(), applicationArguments.begin(), applicationArguments.end());
    return result;
}

}  // namespace quorvane::cli
