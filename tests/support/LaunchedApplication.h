// The application launched on a (simulated) platform the way the program launches it (its
// delegate installed, then the application run), with its position table, shelf and menu bar
// controller at hand.

#pragma once

#include <memory>

#include "app/AppDelegate.h"
#include "app/ApplicationMain.h"
#include "base/PropertyList.h"
#include "base/RunLoop.h"
#include "base/StringTable.h"
#include "layout/MenuBarPositionTable.h"
#include "menubar/MenuBarController.h"
#include "platform/Platform.h"
#include "shelf/HiddenItemsShelf.h"

namespace quorvane::test {

struct LaunchedApplication {
    std::shared_ptr<AppDelegate> application;
    std::shared_ptr<MenuBarPositionTable> table;
    HiddenItemsShelf* shelf = nullptr;  // owned by the controller
    std::shared_ptr<MenuBarController> controller;
};

// What earlier runs left in the user defaults. By default the editor was shown on an earlier
// run, so that the launch begins shelf mode, as every launch after the first does.
enum class EarlierRuns { editorShown, asTheyAre };

inline LaunchedApplication launchApplication(RunLoop& loop, platform::Platform& platform,
                                             const StringTable& strings,
                                             EarlierRuns earlier = EarlierRuns::editorShown) {
    if (earlier == EarlierRuns::editorShown) {
        platform.userDefaults.set(AppDelegate::editorSeenKey, PropertyList(true));
    }
    LaunchedApplication launched;
    launched.application = installApplication({loop, platform, strings});
    platform.application.run();
    launched.table = launched.application->table();
    launched.shelf = launched.application->shelf();
    launched.controller = launched.application->bar();
    return launched;
}

}  // namespace quorvane::test
