#include "cli/ScriptCommand.h"

#include <sstream>
#include <string>

#include "base/FileContents.h"
#include "base/TaskEnvironment.h"
#include "cli/ExitStatus.h"
#include "cli/GivenHome.h"
#include "cli/SessionSupervisor.h"
#include "sim/Desktop.h"
#include "sim/files/HomeFolder.h"
#include "sim/scenario/Scenario.h"
#include "sim/script/ScriptReader.h"

namespace quorvane::cli {
namespace {

// Why the run cannot start: the line and the status.
struct Refusal {
    std::string message;
    int status;
};

// The script's lines as far as they can be judged before anything runs.
struct ScriptCheck {
    std::optional<Refusal> refusal;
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
                    Refusal{path.string() + ":" + std::to_string(number) + ": " + error.what(),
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

// The scenario read, and a desktop built from it over a home of its own: what a scenario asks
// of the desktop that it cannot have shows only then.
std::optional<Refusal> checkScenario(const std::filesystem::path& path, sim::Scenario& scenario) {
    try {
        scenario = sim::Scenario::load(path);
    } catch (const sim::ScenarioError& error) {
        return Refusal{error.what(), exitStatus::ofScenario(error)};
    }
    try {
        TaskEnvironment env;
        sim::Desktop desktop(env.loop(), scenario);
        env.runUntilIdle();
    } catch (const sim::ScenarioError& error) {
        return Refusal{path.string() + ": " + error.what(), exitStatus::badInput};
    } catch (const std::exception& error) {
        return Refusal{std::string("cannot build the desktop: ") + error.what(),
                       exitStatus::internal};
    }
    return std::nullopt;
}

int refuse(const Refusal& refusal, std::ostream& errors) {
    errors << "quorvane: " << refusal.message << "\n";
    return refusal.status;
}

}  // namespace

int runScript(const ScriptOptions& options, std::ostream& out, std::ostream& errors) {
    std::optional<int> lastActionLine;
    if (options.script) {
        std::error_code error;
        const auto contents = readFileContents(*options.script, error);
        if (!contents) {
            return refuse({options.script->string() + ": cannot be read (" + error.message() + ")",
                           exitStatus::unreadable},
                          errors);
        }
        const ScriptCheck check = checkScript(*options.script, *contents);
        if (check.refusal) {
            return refuse(*check.refusal, errors);
        }
        lastActionLine = check.lastActionLine;
    }
    sim::Scenario scenario;
    if (const auto refusal = checkScenario(options.scenario, scenario)) {
        return refuse(*refusal, errors);
    }
    if (options.home) {
        if (const auto refusal = GivenHome::make(*options.home)) {
            return refuse({refusal->message, refusal->status}, errors);
        }
    }
    std::optional<sim::HomeFolder> home;
    try {
        home.emplace(options.home ? sim::HomeFolder::given(*options.home)
                                  : sim::HomeFolder::temporary());
        HomePreparation::prepare(home->path(), scenario, options.tableAccess, options.firstMode);
    } catch (const std::exception& error) {
        return refuse(
            {std::string("cannot prepare the home folder: ") + error.what(), exitStatus::internal},
            errors);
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
