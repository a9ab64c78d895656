#include "cli/ScriptCommand.h"

#include <sstream>
#include <string>

#include "base/FileContents.h"
#include "cli/ExitStatus.h"
#include "cli/RunPreparation.h"
#include "cli/SessionSupervisor.h"
#include "sim/scenario/Scenario.h"
#include "sim/script/ScriptReader.h"

namespace quorvane::cli {
namespace {

// The script's lines as far as they can be judged before anything runs.
struct ScriptCheck {
    std::optional<RunRefusal> refusal;
    // The last line that holds an action (0 when none does).
    int lastActionLine = 0;
};

// A bad line after an action is reported when the run reaches it, with the actions before it
// done; a bad line before any action refuses the run before the home is touched.
ScriptCheck checkScript(const std::filesystem::path& path, const std::string& contents) {
    ScriptCheck check;
    std::istringstream lines(contents);
    std::string line;
    bool malformedSeen = false;
    for (int number = 1; std::getline(lines, line); ++number) {
        try {
            if (sim::ScriptReader::read(line) && !malformedSeen) {
                check.lastActionLine = number;
            }
        } catch (const sim::ScriptError& error) {
            if (check.lastActionLine == 0) {
                check.refusal =
                    RunRefusal{path.string() + ":" + std::to_string(number) + ": " + error.what(),
                               exitStatus::badInput};
                return check;
            }
            if (!malformedSeen) {
                check.lastActionLine = number;  // the process that reaches it reports it
            }
            malformedSeen = true;
        }
    }
    return check;
}

}  // namespace

int runScript(const ScriptOptions& options, std::ostream& out, std::ostream& errors) {
    std::optional<int> lastActionLine;
    if (options.script) {
        std::error_code error;
        const auto contents = readFileContents(*options.script, error);
        if (!contents) {
            return RunPreparation::refuse(
                {options.script->string() + ": cannot be read (" + error.message() + ")",
                 exitStatus::unreadable},
                errors);
        }
        const ScriptCheck check = checkScript(*options.script, *contents);
        if (check.refusal) {
            return RunPreparation::refuse(*check.refusal, errors);
        }
        lastActionLine = check.lastActionLine;
    }
    sim::Scenario scenario;
    if (const auto refusal = RunPreparation::checkScenario(options.scenario, scenario)) {
        return RunPreparation::refuse(*refusal, errors);
    }
    std::optional<sim::HomeFolder> home;
    if (const auto refusal = RunPreparation::prepareHome(
            options.home, scenario, options.tableAccess, options.firstMode, home)) {
        return RunPreparation::refuse(*refusal, errors);
    }

    SessionArguments first;
    first.scenario = options.scenario;
    first.home = home->path();
    first.script = options.script;
    first.screenshots = options.screenshots;
    first.applicationArguments = options.applicationArguments;
    return SessionSupervisor(scenario.applicationName, lastActionLine, out, errors)
        .run(std::move(first));
}

}  // namespace quorvane::cli
