#pragma once

// The simulated desktop: a world built from a scenario, with every platform service that answers
// from it, and a home folder of its own for the system's files (a fresh temporary folder, removed
// again at the end, unless one is given).
//
// Create and destroy it on the thread of the run loop it is given; application objects that use
// its services must be gone before it is.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/RunLoop.h"
#include "platform/Platform.h"
#include "sim/Scenario.h"
#include "sim/SimAccessibility.h"
#include "sim/SimBookmarks.h"
#include "sim/SimFaults.h"
#include "sim/SimFileSystem.h"
#include "sim/SimGraphics.h"
#include "sim/SimInputEvents.h"
#include "sim/SimOpenPanel.h"
#include "sim/SimPreferences.h"
#include "sim/SimScreens.h"
#include "sim/SimStatusBar.h"
#include "sim/SimSystemInfo.h"
#include "sim/SimUserDefaults.h"
#include "sim/SimWorkspace.h"
#include "sim/World.h"

namespace quorvane::sim {

class Desktop {
  public:
    struct Options {
        std::optional<std::filesystem::path> home;
        // This process as the simulated system sees it; by default the real one.
        std::optional<std::int32_t> processIdentifier;
        std::optional<std::string> executablePath;
        std::vector<std::string> arguments;
    };

    Desktop(RunLoop& loop, const Scenario& scenario, Options options = {});
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    ~Desktop();

    platform::Platform platform();
    World& world() { return *world_; }
    SimAccessibility& accessibility() { return accessibility_; }
    SimInputEvents& inputEvents() { return inputEvents_; }
    SimWorkspace& workspace() { return workspace_; }
    SimScreens& screens() { return screens_; }
    SimStatusBar& statusBar() { return statusBar_; }
    SimSystemInfo& systemInfo() { return systemInfo_; }
    SimGraphics& graphics() { return graphics_; }
    SimFaults& faults() { return faults_; }
    SimFileSystem& files() { return files_; }
    SimPreferences& preferences() { return preferences_; }
    SimUserDefaults& userDefaults() { return userDefaults_; }
    SimBookmarks& bookmarks() { return bookmarks_; }
    SimOpenPanel& openPanel() { return openPanel_; }
    const std::filesystem::path& home() const { return home_; }

    // Every menu bar as text, after any pending layout.
    std::string renderMenuBars();

  private:
    bool ownsHome_ = false;
    std::filesystem::path home_;
    std::unique_ptr<World> world_;
    SimAccessibility accessibility_;
    SimInputEvents inputEvents_;
    SimWorkspace workspace_;
    SimScreens screens_;
    SimStatusBar statusBar_;
    SimSystemInfo systemInfo_;
    SimGraphics graphics_;
    SimFaults faults_;
    SimFileSystem files_;
    SimPreferences preferences_;
    SimUserDefaults userDefaults_;
    SimBookmarks bookmarks_;
    SimOpenPanel openPanel_;
};

}  // namespace quorvane::sim
