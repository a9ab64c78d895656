#pragma once

// The simulated desktop: a world built from a scenario, with every platform service that answers
// from it, and a home folder of its own for the system's files (a fresh temporary folder, removed
// again at the end, unless one is given).
//
// The services sit in the sub-folders of their concern: ax/ (Accessibility), input/ (input
// events), apps/ (the workspace, bundles, opening applications, the machine's processes, software
// updates), world/ (screens, system information), menubar/ (the status bar), windows/ (graphics;
// the application object, the user interface and the event monitors of the window system), files/
// (file access, preferences, user defaults, bookmarks, the open panel). The window system stands on
// the world's window list; the world hands it the input bound for this application.
//
// Create and destroy it on the thread of the run loop it is given; application objects that use
// its services must be gone before it is.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/RunLoop.h"
#include "platform/Platform.h"
#include "sim/DesktopScreen.h"
#include "sim/DesktopUser.h"
#include "sim/DesktopWindowHost.h"
#include "sim/OpenPanelSheet.h"
#include "sim/WindowSystemPort.h"
#include "sim/apps/PosixProcesses.h"
#include "sim/apps/SimApplicationBundles.h"
#include "sim/apps/SimApplicationLauncher.h"
#include "sim/apps/SimLoginItems.h"
#include "sim/apps/SimUpdater.h"
#include "sim/apps/SimWorkspace.h"
#include "sim/ax/SimAccessibility.h"
#include "sim/files/HomeFolder.h"
#include "sim/files/SimBookmarks.h"
#include "sim/files/SimFaults.h"
#include "sim/files/SimFileSystem.h"
#include "sim/files/SimOpenPanel.h"
#include "sim/files/SimPreferences.h"
#include "sim/files/SimUserDefaults.h"
#include "sim/input/SimInputEvents.h"
#include "sim/menubar/SimStatusBar.h"
#include "sim/scenario/Scenario.h"
#include "sim/windows/SimGraphics.h"
#include "sim/windows/WindowSystem.h"
#include "sim/world/SimScreens.h"
#include "sim/world/SimSystemInfo.h"
#include "sim/world/World.h"

namespace quorvane::sim {

class Desktop {
  public:
    struct Options {
        std::optional<std::filesystem::path> home;
        // This process as the simulated system sees it; by default the identifier the system
        // keeps for this application, never the real one.
        std::optional<std::int32_t> processIdentifier;
        std::optional<std::string> executablePath;
        std::vector<std::string> arguments;
        // The program applications that run as real processes (Settings' hidden instances)
        // run; without one, such a launch fails.
        std::optional<std::string> processProgram;
        // Where their state files go; by default the folder every process of the user reads.
        std::optional<std::filesystem::path> applicationRecords;
        // Starts a new instance of this application with these arguments; answers the process
        // identifier the simulated system gives it, none when it cannot start. Without one, a
        // new instance cannot start.
        std::function<std::optional<std::int32_t>(const std::vector<std::string>& arguments)>
            instanceLauncher;
    };

    // Throws ScenarioError for what the scenario cannot have on this desktop, and the errors of
    // making its home and files; nothing is left behind then.
    Desktop(RunLoop& loop, const Scenario& scenario, Options options = {});
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    ~Desktop();

    platform::Platform platform();
    // A security-scoped bookmark to `file`, as the user's choice of it in the open panel on an
    // earlier run leaves one: made while the scope the choice granted was held. None when the
    // system makes no bookmark to it.
    std::optional<PropertyList::Data> scopedBookmark(const std::filesystem::path& file);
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
    // The open panel on screen while it is up.
    OpenPanelSheet& openPanelSheet() { return openPanelSheet_; }
    PosixProcesses& processes() { return processes_; }
    SimApplicationBundles& bundles() { return bundles_; }
    SimApplicationLauncher& launcher() { return launcher_; }
    SimLoginItems& loginItems() { return loginItems_; }
    WindowSystem& windowSystem() { return windowSystem_; }
    SimUpdater& updater() { return updater_; }
    // The simulated user, and what the displays show.
    DesktopUser& user() { return user_; }
    DesktopScreen& screen() { return screen_; }
    const std::filesystem::path& home() const { return home_.path(); }

    // Every menu bar as text, after any pending layout.
    std::string renderMenuBars();

  private:
    // Before the world: the world's real child processes end before the reapers here are
    // joined, and neither outlives the other's needs.
    PosixProcesses processes_;
    HomeFolder home_;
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
    SimApplicationBundles bundles_;
    SimApplicationLauncher launcher_;
    SimLoginItems loginItems_;
    DesktopWindowHost windowHost_;
    WindowSystem windowSystem_;
    OpenPanelSheet openPanelSheet_;
    WindowSystemPort port_;
    SimUpdater updater_;
    DesktopUser user_;
    DesktopScreen screen_;
};

}  // namespace quorvane::sim
