#include "cli/ShelfApplication.h"

#include <filesystem>

#include "shelf/HiddenItemsShelf.h"

namespace quorvane::cli {

ShelfApplication::ShelfApplication(TaskEnvironment& env, sim::Desktop& desktop,
                                   const StringTable& strings, TableAccess access)
    : env_(env), platform_(desktop.platform()) {
    if (access == TableAccess::remembered) {
        rememberTableAccess(desktop);
    }
    auto& p = platform_;
    table_ = std::make_shared<MenuBarPositionTable>(
        MenuBarPositionTable::systemFile(p.files.homeDirectory()),
        MenuBarPositionTable::Services{p.userDefaults, p.preferences, p.bookmarks, p.files,
                                       p.openPanel, strings});
    // A temporary move an earlier run left behind is undone first, as at launch.
    try {
        table_->restoreShelfItem();
    } catch (const Error&) {
        // It stays on record; the shelf tries again after its next activation.
    }
    auto shelf = std::make_unique<HiddenItemsShelf>(
        HiddenItemsShelf::Services{env.loop(), p, strings}, table_);
    controller_ = MenuBarController::create({env.loop(), p, strings}, std::move(shelf));
    env_.runUntilIdle();
}

ShelfApplication::~ShelfApplication() {
    controller_->removeItems();
    env_.runUntilIdle();
    controller_.reset();
}

void ShelfApplication::beginUsingShelf() {
    controller_->beginUsingShelf();
    env_.runUntilIdle();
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
