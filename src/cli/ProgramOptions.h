#pragma once

// The program's options as the user gives them (all but the `positions` command and the modes
// another process starts it in). Every option is given at most once, and only where it does
// something: a flag that would be ignored is refused rather than dropped.

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/HomePreparation.h"

namespace quorvane::cli {

// Arguments that ask for nothing the program does; what() is the line that says why.
class UsageError : public std::runtime_error {
  public:
    explicit UsageError(const std::string& what) : std::runtime_error(what) {}
};

struct ProgramOptions {
    enum class Action { usage, help, version, printMenuBar, script, interactive, live };

    Action action = Action::usage;
    std::optional<std::filesystem::path> scenario;
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> screenshots;
    // The simulated home to keep between runs; none: a temporary one for the run.
    std::optional<std::filesystem::path> home;
    // The words the application's first process is started with.
    std::vector<std::string> applicationArguments;
    TableAccess tableAccess = TableAccess::remembered;
    FirstMode firstMode = FirstMode::shelf;

    // `arguments` without the program's path. Throws UsageError.
    static ProgramOptions parse(std::span<const std::string_view> arguments);
};

}  // namespace quorvane::cli
