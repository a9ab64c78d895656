#include "support/SettingsOwner.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "base/Clock.h"
#include "base/RunLoop.h"
#include "base/Task.h"
#include "base/TaskHandle.h"
#include "sim/Desktop.h"
#include "support/OpenHiddenSettings.h"
#include "visibility/SettingsApplication.h"
#include "visibility/SettingsLifetime.h"

namespace quorvane::test {
namespace {

constexpr std::string_view ownerScenario = R"({
  "screens": [ { "name": "Main", "frame": [0, 0, 1440, 900] } ],
  "applications": [
    { "pid": 310, "name": "Finder", "bundleIdentifier": "com.apple.finder", "frontmost": true }
  ],
  "settings": {
    "switches": [ { "label": "Dropbox", "allowed": false } ],
    "hideDelay": 0.05, "paneDelay": 0.05
  }
})";

int own() {
    RealClock clock;
    RunLoop loop(clock);
    sim::Desktop::Options options;
    options.processProgram = QUORVANE_BINARY;
    sim::Desktop desktop(loop, sim::Scenario::parse(ownerScenario), options);
    std::optional<platform::RunningApplication> opened;
    bool done = false;
    TaskHandle opening = startTask(loop, openHiddenSettings(desktop.launcher(), opened, done));
    loop.runUntil([&done] { return done; });
    if (!opened) {
        std::cout << "failed to open Settings" << std::endl;
        return 1;
    }
    const std::int32_t pid = opened->processIdentifier;
    auto& workspace = desktop.workspace();
    // The workspace takes the world's lock, which a run loop condition must not: look between
    // short runs of the loop instead.
    const auto settled = [&workspace, pid] {
        const auto instance = workspace.runningApplication(pid);
        return !instance || instance->isHidden;
    };
    while (!settled()) {
        bool ticked = false;
        loop.postDelayed(milliseconds(10), [&ticked] { ticked = true; });
        loop.runUntil([&ticked] { return ticked; });
    }
    const auto instance = workspace.runningApplication(pid);
    if (!instance) {
        std::cout << "failed: Settings ended" << std::endl;
        return 1;
    }
    SettingsLifetime lifetime(*instance, {desktop.processes(), desktop.systemInfo()});
    std::cout << "ready " << pid << " " << lifetime.watcherProcessIdentifier() << std::endl;
    sim::World& world = desktop.world();
    std::string command;
    while (std::getline(std::cin, command) && command != "exit") {
        if (command == "release") {
            lifetime.release();
        } else if (command == "activate") {
            world.activateApplication(pid);
        } else if (command == "unhide") {
            world.unhideApplication(pid);
        } else if (command == "hide") {
            world.hideApplication(pid);
        } else if (command == "crash") {
            ::raise(SIGKILL);
        } else {
            std::cout << "failed: unknown command " << command << std::endl;
            continue;
        }
        std::cout << "ok" << std::endl;
    }
    return 0;
}

}  // namespace

std::optional<int> runSettingsOwner(int argc, char** argv) {
    // The count is tested first: with argc 1 the result is none and `argv[1]` is not read.
    if (argc != 2 || std::string_view(argv[1]) != settingsOwnerArgument) {
        return std::nullopt;
    }
    try {
        return own();
    } catch (const std::exception& error) {
        std::cout << "failed " << error.what() << std::endl;
        return 1;
    }
}

}  // namespace quorvane::test
