/*
 * Builds the scenario's desktop over a home folder and, when the home holds no user defaults of
 * the application yet, writes the entries a first launch should find.
 */
#include "cli/HomePreparation.h"

#include "app/AppDelegate.h"
#include "base/TaskEnvironment.h"
#include "layout/MenuBarPositionTable.h"
#include "sim/Desktop.h"
#include "sim/files/SystemPaths.h"

namespace quorvane::cli {

void HomePreparation::prepare(const std::filesystem::path& home, const sim::Scenario& scenario,
                              TableAccess access, FirstMode mode) {
    // Looked at before the desktop is built: only what earlier runs wrote counts.
    std::error_code error;
    // The overload with an error code does not throw: a file that cannot be looked up counts as
    // missing, and the home as fresh.
    const bool launchedBefore =
        std::filesystem::exists(sim::userDefaultsFile(home, scenario.bundleIdentifier), error);
    TaskEnvironment env;
    sim::Desktop::Options options;
    options.home = home;
    sim::Desktop desktop(env.loop(), scenario, options);
    // Lets the work that building the desktop queued finish, also for a home that is then left
    // alone.
    env.runUntilIdle();
    if (launchedBefore) {
        return;
    }
    sim::SimUserDefaults& defaults = desktop.userDefaults();
    if (mode == FirstMode::shelf) {
        defaults.set(AppDelegate::editorSeenKey, PropertyList(true));
    }
    // Before 27.0.0 there is no table.
    const auto file = MenuBarPositionTable::systemFile(desktop.home());
    if (access == TableAccess::remembered && std::filesystem::exists(file, error)) {
        // Without a bookmark no key is written, as with TableAccess::none.
        if (const auto bookmark = desktop.scopedBookmark(file)) {
            defaults.set(MenuBarPositionTable::bookmarkKey, PropertyList(*bookmark));
        }
    }
    defaults.synchronize();
}

}  // namespace quorvane::cli
