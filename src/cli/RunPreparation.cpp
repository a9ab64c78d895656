/*
 * Holds the steps a run takes before its first process: checkScenario() tries the scenario out,
 * prepareHome() makes the folder ready, and refuse() reports what either found. Failures come back
 * as a RunRefusal rather than an exception, and an empty result means to go on.
 */
#include "cli/RunPreparation.h"

#include <exception>

#include "base/TaskEnvironment.h"
#include "cli/ExitStatus.h"
#include "cli/GivenHome.h"
#include "sim/Desktop.h"

namespace quorvane::cli {

std::optional<RunRefusal> RunPreparation::checkScenario(const std::filesystem::path& path,
                                                        sim::Scenario& scenario) {
    try {
        // Filled in before the trial build, so the caller's scenario may be set even when a
        // refusal follows.
        scenario = sim::Scenario::load(path);
    } catch (const sim::ScenarioError& error) {
        return RunRefusal{error.what(), exitStatus::ofScenario(error)};
    }
    try {
        // The trial desktop is thrown away at the end of this block; it gets no home path from the
        // run.
        TaskEnvironment env;
        sim::Desktop desktop(env.loop(), scenario);
        env.runUntilIdle();
    } catch (const sim::ScenarioError& error) {
        return RunRefusal{path.string() + ": " + error.what(), exitStatus::badInput};
    } catch (const std::exception& error) {
        return RunRefusal{std::string("cannot build the desktop: ") + error.what(),
                          exitStatus::internal};
    }
    return std::nullopt;
}

std::optional<RunRefusal> RunPreparation::prepareHome(
    const std::optional<std::filesystem::path>& given, const sim::Scenario& scenario,
    TableAccess access, FirstMode mode, std::optional<sim::HomeFolder>& home) {
    if (given) {
        // Checked apart from the block below, so a refused folder keeps its own message and
        // status.
        if (const auto refusal = GivenHome::make(*given)) {
            return RunRefusal{refusal->message, refusal->status};
        }
    }
    try {
        // The folder is placed in the caller's optional before it is prepared, so it stays there
        // if preparing throws.
        home.emplace(given ? sim::HomeFolder::given(*given) : sim::HomeFolder::temporary());
        HomePreparation::prepare(home->path(), scenario, access, mode);
    } catch (const std::exception& error) {
        return RunRefusal{std::string("cannot prepare the home folder: ") + error.what(),
                          exitStatus::internal};
    }
    return std::nullopt;
}

int RunPreparation::refuse(const RunRefusal& refusal, std::ostream& errors) {
    errors << "quorvane: " << refusal.message << "\n";
    return refusal.status;
}

}  // namespace quorvane::cli
