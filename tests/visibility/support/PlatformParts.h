#pragma once

// The desktop's platform with a test's own workspace or launcher in place of the desktop's.

#include "platform/Platform.h"

namespace quorvane::test {

struct PlatformParts {
    platform::Workspace* workspace = nullptr;
    platform::ApplicationLauncher* launcher = nullptr;
};

inline platform::Platform withParts(const platform::Platform& p, PlatformParts parts) {
    return platform::Platform{
        p.accessibility, p.inputEvents,   parts.workspace ? *parts.workspace : p.workspace,
        p.screens,       p.statusBar,     p.systemInfo,
        p.graphics,      p.preferences,   p.userDefaults,
        p.bookmarks,     p.files,         p.openPanel,
        p.application,   p.userInterface, p.eventMonitors,
        p.processes,     p.bundles,       parts.launcher ? *parts.launcher : p.launcher,
        p.loginItems, p.updater};
}

}  // namespace quorvane::test
