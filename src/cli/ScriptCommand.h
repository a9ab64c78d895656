#pragma once

// The driver: builds the simulated desktop a scenario describes and lets the simulated user act
// on it, one action a line, on virtual time. From a script file it stops at the first line that
// is not an action or names something not on screen, with the line's number and what is wrong;
// nothing else on the desktop changes. Interactively (the lines from `in`) it prints the screen
// at the start and after each line, and reports a bad line and goes on; the run then ends with
// the status of the first line that failed.

#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>

#include "cli/ShelfApplication.h"

namespace quorvane::cli {

struct ScriptOptions {
    std::filesystem::path scenario;
    // The script file; none reads the lines from `in`, interactively.
    std::optional<std::filesystem::path> script;
    std::filesystem::path screenshots;
    TableAccess tableAccess = TableAccess::remembered;
    FirstMode firstMode = FirstMode::shelf;
};

// Exit status: 0, or 65 for a bad scenario or a bad line, 66 for a scenario or script that
// cannot be read, 70 when the desktop cannot be built, 74 when a screenshot cannot be written.
int runScript(const ScriptOptions& options, std::istream& in, std::ostream& out,
              std::ostream& errors);

}  // namespace quorvane::cli
