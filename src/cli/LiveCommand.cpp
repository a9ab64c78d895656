/*
 * Runs the checks of a live run, each ending it with its own refusal and status, then hands the
 * first process's arguments to the supervisor, whose result is the exit status. The home comes
 * last, so a bad scenario or a missing display leaves no folder behind.
 */
#include "cli/LiveCommand.h"

#include <optional>

#include "cli/ExitStatus.h"
#include "cli/RunPreparation.h"
#include "cli/SessionSupervisor.h"
#include "live/LiveWindows.h"
#include "sim/files/HomeFolder.h"
#include "sim/scenario/Scenario.h"

namespace quorvane::cli {

int runLive(const LiveOptions& options, std::ostream& out, std::ostream& errors) {
    sim::Scenario scenario;
    if (const auto refusal = RunPreparation::checkScenario(options.scenario, scenario)) {
        return RunPreparation::refuse(*refusal, errors);
    }
    try {
        live::LiveWindows::checkDisplay();
    } catch (const live::NoDisplayError& error) {
        return RunPreparation::refuse({error.what(), exitStatus::unavailable}, errors);
    }
    // Held here until run() returns, because the processes work in this folder.
    std::optional<sim::HomeFolder> home;
    // LiveOptions has no choice of table access, so it is fixed as remembered.
    if (const auto refusal = RunPreparation::prepareHome(
            options.home, scenario, TableAccess::remembered, options.firstMode, home)) {
        return RunPreparation::refuse(*refusal, errors);
    }
    SessionArguments first;
    first.input = SessionArguments::Input::liveWindows;
    first.scenario = options.scenario;
    first.home = home->path();
    return SessionSupervisor::forLiveWindows(scenario.applicationName, out, errors)
        .run(std::move(first));
}

}  // namespace quorvane::cli
