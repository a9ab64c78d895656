#include "cli/LiveCommand.h"

#include <optional>
#include <string>

#include "app/ApplicationMain.h"
#include "base/StringTable.h"
#include "base/TaskEnvironment.h"
#include "cli/ExitStatus.h"
#include "cli/GivenHome.h"
#include "cli/HomePreparation.h"
#include "live/LiveSession.h"
#include "live/LiveWindow.h"
#include "sim/Desktop.h"
#include "sim/files/HomeFolder.h"
#include "sim/scenario/Scenario.h"
#include "sim/windows/Canvas.h"

namespace quorvane::cli {
namespace {

int refuseLive(const std::string& message, int status, std::ostream& errors) {
    errors << "quorvane: " << message << "\n";
    return status;
}

// The application on the desktop over `home`, with the person at the window once it has
// finished launching.
void runOnWindow(const sim::Scenario& scenario, const std::filesystem::path& home,
                 live::LiveWindow& window, std::ostream& out, std::ostream& errors) {
    TaskEnvironment env;
    sim::Desktop::Options options;
    options.home = home;
    sim::Desktop desktop(env.loop(), scenario, options);
    env.runUntilIdle();
    const StringTable strings =
        StringTable::load(std::filesystem::path(QUORVANE_RESOURCE_DIR) / "strings",
                          desktop.systemInfo().preferredLocalizations());
    desktop.windowSystem().application().setSession(
        [&] { live::LiveSession(env, desktop, window, out, errors).run(); });
    platform::Platform platform = desktop.platform();
    runApplication({env.loop(), platform, strings});
}

}  // namespace

int runLive(const LiveOptions& options, std::ostream& out, std::ostream& errors) {
    sim::Scenario scenario;
    try {
        scenario = sim::Scenario::load(options.scenario);
    } catch (const sim::ScenarioError& error) {
        return refuseLive(error.what(), exitStatus::ofScenario(error), errors);
    }
    // A scenario that loads has a display.
    std::optional<live::LiveWindow> window;
    try {
        window.emplace(scenario.screens.front().frame,
                       "Quorvane - " + scenario.screens.front().name);
    } catch (const live::NoDisplayError& error) {
        return refuseLive(error.what(), exitStatus::unavailable, errors);
    }
    if (options.home) {
        if (const auto refusal = GivenHome::make(*options.home)) {
            return refuseLive(refusal->message, refusal->status, errors);
        }
    }
    try {
        sim::HomeFolder home =
            options.home ? sim::HomeFolder::given(*options.home) : sim::HomeFolder::temporary();
        HomePreparation::prepare(home.path(), scenario, TableAccess::remembered, options.firstMode);
        runOnWindow(scenario, home.path(), *window, out, errors);
    } catch (const sim::ScenarioError& error) {
        return refuseLive(options.scenario.string() + ": " + error.what(), exitStatus::badInput,
                          errors);
    } catch (const std::exception& error) {
        return refuseLive(std::string("cannot build the desktop: ") + error.what(),
                          exitStatus::internal, errors);
    }
    window.reset();  // cairo's caches go only once nothing of it is left
    sim::Canvas::releaseFontCaches();
    return exitStatus::success;
}

}  // namespace quorvane::cli
