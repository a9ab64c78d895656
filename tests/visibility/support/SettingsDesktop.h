#pragma once

// A simulated desktop on virtual time whose System Settings starts hidden instances as real
// processes (running the command-line program), for tests of the visibility code. The desktop
// sees this test program as the application, so the watchers its code starts are copies of it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/StringTable.h"
#include "base/TaskEnvironment.h"
#include "base/TaskHandle.h"
#include "sim/Desktop.h"
#include "sim/apps/ApplicationRecords.h"
#include "support/OpenHiddenSettings.h"
#include "support/RealProcessWait.h"
#include "visibility/SettingsApplication.h"

namespace quorvane::test {

class SettingsDesktop {
  public:
    explicit SettingsDesktop(const std::string& scenario) {
        sim::Desktop::Options options;
        options.processProgram = QUORVANE_BINARY;
        desktop =
            std::make_unique<sim::Desktop>(env.loop(), sim::Scenario::parse(scenario), options);
        env.runUntilIdle();
    }
    ~SettingsDesktop() {
        // The desktop ends its processes; their state files go with them.
        for (const std::int32_t pid : started_) {
            sim::ApplicationRecords().remove(pid);
        }
    }

    platform::Platform platform() { return desktop->platform(); }
    sim::World& world() { return desktop->world(); }

    // Opens the Menu Bar pane in a new hidden instance, as the backend does, and waits until it
    // is hidden.
    platform::RunningApplication openHiddenInstance() {
        std::optional<platform::RunningApplication> opened;
        bool done = false;
        TaskHandle task = env.start(openHiddenSettings(desktop->launcher(), opened, done));
        env.runUntilIdle();
        EXPECT_TRUE(done && opened);
        if (!opened) {
            return {};
        }
        const std::int32_t pid = opened->processIdentifier;
        started_.push_back(pid);
        env.runUntil([this, pid] {
            const auto instance = desktop->workspace().runningApplication(pid);
            return !instance || instance->isHidden;
        });
        return desktop->workspace().runningApplication(pid).value_or(*opened);
    }

    bool runs(std::int32_t pid) { return desktop->workspace().runningApplication(pid).has_value(); }

    TaskEnvironment env;
    std::unique_ptr<sim::Desktop> desktop;

  private:
    std::vector<std::int32_t> started_;
};

inline constexpr std::string_view settingsScenario = R"({
  "screens": [ { "name": "Main", "frame": [0, 0, 1440, 900] } ],
  "applications": [
    { "pid": 310, "name": "Finder", "bundleIdentifier": "com.apple.finder", "frontmost": true }
  ],
  "settings": { "switches": [ { "label": "Dropbox", "allowed": false } ] }
})";

inline std::string selfExecutable() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

}  // namespace quorvane::test
