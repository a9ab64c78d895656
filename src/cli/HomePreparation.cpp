#include "cli/HomePreparation.h"

#include "base/TaskEnvironment.h"
#include "layout/MenuBarPositionTable.h"
#include "sim/Desktop.h"
#include "sim/files/SystemPaths.h"

namespace quorvane::cli {

void HomePreparation::prepare(const std::filesystem::path& home, const sim::Scenario& scenario,
                              TableAccess access) {
    // Looked at before the desktop is built: only what earlier runs wrote counts.
    std::error_code error;
    const bool launchedBefore =
        std::filesystem::exists(sim::userDefaultsFile(home, scenario.bundleIdentifier), error);
    TaskEnvironment env;
    sim::Desktop::Options options;
    options.home = home;
    sim::Desktop desktop(env.loop(), scenario, options);
    env.runUntilIdle();
    if (launchedBefore || access == TableAccess::none) {
        return;
    }
    const auto file = MenuBarPositionTable::systemFile(desktop.home());
    if (!std::filesystem::exists(file, error)) {
        return;  // before 27.0.0 there is no table
    }
    if (const auto bookmark = desktop.scopedBookmark(file)) {
        desktop.userDefaults().set(MenuBarPositionTable::bookmarkKey, PropertyList(*bookmark));
        desktop.userDefaults().synchronize();
    }
}

}  // namespace quorvane::cli
