#pragma once

// The driver: runs the application on the simulated desktop a scenario describes and lets the
// simulated user act on it, one action a line, on virtual time. Everything is checked before
// anything touches the home: the script can be read and its first action is one, the scenario
// makes a desktop, and the home folder is the user's own or can be made. The application then
// runs as real processes over that home (SessionSupervisor), a new one after each quit, crash or
// relaunch. From a script file the run stops at the first line that is not an action or names
// something not on screen, with the line's number and what is wrong; the lines before it have
// run. Interactively (the lines from standard input) it prints the screen at the start and after
// each line, and reports a bad line and goes on; the run then ends with the status of the first
// line that failed.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/HomePreparation.h"

namespace quorvane::cli {

struct ScriptOptions {
    std::filesystem::path scenario;
    // The script file; none reads the lines from standard input, interactively.
    std::optional<std::filesystem::path> script;
    std::filesystem::path screenshots;
    // The home to keep after the run; none: a temporary one, removed at the end.
    std::optional<std::filesystem::path> home;
    std::vector<std::string> applicationArguments;
    TableAccess tableAccess = TableAccess::remembered;
    FirstMode firstMode = FirstMode::shelf;
};

// Exit status: 0, or 65 for a bad scenario or a bad line, 66 for a scenario or script that
// cannot be read, 70 when the desktop cannot be built or a process of the application ended
// without a report, 73 for a home that cannot be made, 74 when a screenshot cannot be written,
// 77 for a home that is not the user's own.
int runScript(const ScriptOptions& options, std::ostream& out, std::ostream& errors);

}  // namespace quorvane::cli
