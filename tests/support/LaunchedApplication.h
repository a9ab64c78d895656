// The application launched on a (simulated) platform the way the program launches it, with its
// position table, shelf and menu bar controller at hand.

#pragma once

#include <memory>

#include "app/MenuBarApplication.h"
#include "base/RunLoop.h"
#include "base/StringTable.h"
#include "layout/MenuBarPositionTable.h"
#include "menubar/MenuBarController.h"
#include "platform/Platform.h"
#include "shelf/HiddenItemsShelf.h"

namespace quorvane::test {

struct LaunchedApplication {
    std::shared_ptr<MenuBarApplication> application;
    std::shared_ptr<MenuBarPositionTable> table;
    HiddenItemsShelf* shelf = nullptr;  // owned by the controller
    std::shared_ptr<MenuBarController> controller;
};

inline LaunchedApplication launchApplication(RunLoop& loop, platform::Platform& platform,
                                             const StringTable& strings) {
    LaunchedApplication launched;
    launched.application = MenuBarApplication::launch({loop, platform, strings});
    launched.table = launched.application->sharedTable();
    launched.shelf = &launched.application->shelf();
    launched.controller = launched.application->sharedController();
    return launched;
}

}  // namespace quorvane::test
