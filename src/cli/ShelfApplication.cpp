/*
 * Launches the application on a simulated desktop, opens the shelf or the editor, and shuts it
 * down, running the task environment until idle after each of these so that the work set off is
 * done before the caller goes on. The user defaults are filled before the application is
 * installed, so it finds them in place at launch.
 */
#include "cli/ShelfApplication.h"

#include <filesystem>

#include "app/ApplicationMain.h"

namespace quorvane::cli {

ShelfApplication::ShelfApplication(TaskEnvironment& env, sim::Desktop& desktop,
                                   const StringTable& strings, TableAccess access)
    : env_(env), platform_(desktop.platform()) {
    if (access == TableAccess::remembered) {
        rememberTableAccess(desktop);
    }
    // Shelf mode or the editor begins when the driver asks, as on a later launch.
    platform_.userDefaults.set(AppDelegate::editorSeenKey, PropertyList(true));
    application_ = installApplication({env.loop(), platform_, strings});
    platform_.application.run();
    env_.runUntilIdle();
}

ShelfApplication::~ShelfApplication() {
    application_->applicationWillTerminate();
    // Runs between the termination call and the reset, so that tasks queued by the first still run
    // while the application is held.
    env_.runUntilIdle();
    application_.reset();
}

void ShelfApplication::beginUsingShelf() {
    application_->bar()->beginUsingShelf();
    env_.runUntilIdle();
}

void ShelfApplication::showEditor() {
    application_->showEditor();
    env_.runUntilIdle();
}

void ShelfApplication::begin(FirstMode mode) {
    if (mode == FirstMode::editor) {
        showEditor();
    } else {
        beginUsingShelf();
    }
}

void ShelfApplication::rememberTableAccess(sim::Desktop& desktop) {
    const auto file = MenuBarPositionTable::systemFile(desktop.home());
    if (!std::filesystem::exists(file)) {
        return;  // before 27.0.0 there is no table
    }
    // Without a bookmark the key is left as it was and the launch goes on.
    if (const auto bookmark = desktop.scopedBookmark(file)) {
        platform_.userDefaults.set(MenuBarPositionTable::bookmarkKey, PropertyList(*bookmark));
    }
}

}  // namespace quorvane::cli
