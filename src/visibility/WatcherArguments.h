#pragma once

// The command line of the watcher: "--watch-owned-settings" OWNER SETTINGS LAUNCHTIME, checked
// before the watcher does anything. An invocation that is not exactly what the owner writes
// is refused with its own exit status and does nothing.
//
// Process identifiers are decimal 32-bit integers with an optional sign; the launch time (the
// Settings instance's, in seconds since 1970) is written in the shortest decimal text that
// reads back as exactly the same double, so that the watcher compares it exactly.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace quorvane {

// Why a watcher invocation was refused. Each ends the process with its own exit status.
enum class WatcherRefusal {
    arguments,      // not four values in the expected form, or values that cannot be right
    parent,         // the owner named is not the process that started the watcher
    executable,     // the owner runs another program than the watcher
    standardInput,  // the watcher's standard input is not a pipe
    instance,       // no such hidden, inactive Settings instance runs (any more)
    output,         // the ready byte cannot be written safely
};

int exitStatus(WatcherRefusal refusal);
std::string_view describe(WatcherRefusal refusal);

struct WatcherArguments {
    std::int32_t owner = 0;
    std::int32_t settings = 0;
    double launchTime = 0;

    // Whether the program's arguments (its own path first) ask for the watcher at all.
    static bool isRequested(std::span<const std::string_view> arguments);
    // Checks the arguments (its own path first) against the process that started this one
    // (`parent`) and this process (`self`).
    static std::variant<WatcherArguments, WatcherRefusal> parse(
        std::span<const std::string_view> arguments, std::int32_t parent, std::int32_t self);

    static std::optional<std::int32_t> parseProcessIdentifier(std::string_view text);
    static std::optional<double> parseLaunchTime(std::string_view text);
    // The shortest decimal text that parses back to exactly `seconds`.
    static std::string formatLaunchTime(double seconds);
};

}  // namespace quorvane
