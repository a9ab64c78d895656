#pragma once

// What a run of the application checks and makes before its first process starts, so that
// nothing touches the home until the run can go ahead: the scenario makes a desktop, and the
// home folder is the user's own or can be made, and is prepared for the first launch.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "cli/HomePreparation.h"
#include "sim/files/HomeFolder.h"
#include "sim/scenario/Scenario.h"

namespace quorvane::cli {

// Why a run cannot start: the line to print and the exit status.
struct RunRefusal {
    std::string message;
    int status;
};

class RunPreparation {
  public:
    RunPreparation() = delete;

    // Reads the scenario into `scenario` and builds a desktop from it over a home of its own:
    // what a scenario asks of the desktop that it cannot have shows only then.
    static std::optional<RunRefusal> checkScenario(const std::filesystem::path& path,
                                                   sim::Scenario& scenario);
    // The given home (checked, and made when missing) or a temporary one, held in `home` and
    // prepared for the first launch as `access` and `mode` say.
    static std::optional<RunRefusal> prepareHome(const std::optional<std::filesystem::path>& given,
                                                 const sim::Scenario& scenario, TableAccess access,
                                                 FirstMode mode,
                                                 std::optional<sim::HomeFolder>& home);
    // Prints the refusal's line and answers its status.
    static int refuse(const RunRefusal& refusal, std::ostream& errors);
};

}  // namespace quorvane::cli
