#pragma once

// Opens System Settings' Menu Bar pane in a new hidden instance, the way the backend asks for
// one, and notes when the answer came.

#include <optional>
#include <string>
#include <vector>

#include "base/Task.h"
#include "platform/ApplicationLauncher.h"
#include "visibility/SettingsApplication.h"

namespace quorvane::test {

inline Task<void> openHiddenSettings(platform::ApplicationLauncher& launcher,
                                     std::optional<platform::RunningApplication>& opened,
                                     bool& done) {
    std::vector<std::string> urls{std::string(settingsApplication::paneURL)};
    opened =
        co_await launcher.openURLs(std::move(urls), std::string(settingsApplication::bundlePath),
                                   settingsApplication::hiddenInstanceConfiguration);
    done = true;
}

}  // namespace quorvane::test
