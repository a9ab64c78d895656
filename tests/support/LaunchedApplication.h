// The application's position table, shelf and menu bar controller on a (simulated) platform,
// made and joined as a launch makes them.

#pragma once

#include <filesystem>
#include <memory>

#include "base/RunLoop.h"
#include "base/StringTable.h"
#include "layout/MenuBarPositionTable.h"
#include "menubar/MenuBarController.h"
#include "platform/Platform.h"
#include "shelf/HiddenItemsShelf.h"

namespace quorvane::test {

struct LaunchedApplication {
    std::shared_ptr<MenuBarPositionTable> table;
    HiddenItemsShelf* shelf = nullptr;  // owned by the controller
    std::shared_ptr<MenuBarController> controller;
};

// `home` is the user's home folder, where the system's position table file lies.
inline LaunchedApplication launchApplication(RunLoop& loop, platform::Platform& platform,
                                             const StringTable& strings,
                                             const std::filesystem::path& home) {
    auto& p = platform;
    LaunchedApplication application;
    application.table = std::make_shared<MenuBarPositionTable>(
        MenuBarPositionTable::systemFile(home),
        MenuBarPositionTable::Services{p.userDefaults, p.preferences, p.bookmarks, p.files,
                                       p.openPanel, strings});
    auto shelf = std::make_unique<HiddenItemsShelf>(HiddenItemsShelf::Services{loop, p, strings},
                                                    application.table);
    application.shelf = shelf.get();
    application.controller = MenuBarController::create({loop, p, strings}, std::move(shelf));
    return application;
}

}  // namespace quorvane::test
