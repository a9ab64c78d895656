#include "cli/ShelfApplication.h"

#include <filesystem>

namespace quorvane::cli {

ShelfApplication::ShelfApplication(TaskEnvironment& env, sim::Desktop& desktop,
                                   const StringTable& strings, TableAccess access)
    : env_(env), platform_(desktop.platform()) {
    if (access == TableAccess::remembered) {
        rememberTableAccess(desktop);
    }
    application_ = MenuBarApplication::launch({env.loop(), platform_, strings});
    env_.runUntilIdle();
}

ShelfApplication::~ShelfApplication() {
    application_->terminate();
    env_.runUntilIdle();
    application_.reset();
}

void ShelfApplication::beginUsingShelf() {
    application_->beginUsingShelf();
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
    if (const auto bookmark = desktop.scopedBookmark(file)) {
        platform_.userDefaults.set(MenuBarPositionTable::bookmarkKey, PropertyList(*bookmark));
    }
}

}  // namespace quorvane::cli
