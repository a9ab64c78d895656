/*
 * Loads a scenario, builds its desktop once in this process, prints the rendered menu bars and
 * turns each kind of failure into a line and an exit status.
 */
#include "cli/PrintMenuBarCommand.h"

#include "base/Clock.h"
#include "base/PropertyList.h"
#include "base/RunLoop.h"
#include "cli/ExitStatus.h"
#include "sim/Desktop.h"
#include "sim/scenario/Scenario.h"

namespace quorvane::cli {

int printMenuBar(const std::filesystem::path& path, std::ostream& out, std::ostream& errors) {
    sim::Scenario scenario;
    try {
        scenario = sim::Scenario::load(path);
    } catch (const sim::ScenarioError& error) {
        errors << "quorvane: " << error.what() << "\n";
        return exitStatus::ofScenario(error);
    }
    try {
        // The desktop uses the loop and the loop the clock, so they are declared in this order and
        // destroyed in reverse.
        VirtualClock clock;
        RunLoop loop(clock);
        sim::Desktop desktop(loop, scenario);
        // Work queued while building must be done before rendering, or the bars would show a
        // half-built desktop.
        loop.runUntilIdle();
        out << desktop.renderMenuBars();
    } catch (const sim::ScenarioError& error) {
        // What the scenario asks of this desktop that it cannot have.
        errors << "quorvane: " << path.string() << ": " << error.what() << "\n";
        return exitStatus::badInput;
    } catch (const std::exception& error) {
        errors << "quorvane: cannot build the desktop: " << error.what() << "\n";
        return exitStatus::internal;
    }
    return exitStatus::success;
}

}  // namespace quorvane::cli
