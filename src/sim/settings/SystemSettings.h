#pragma once

// System Settings as the simulated system runs it, for its Menu Bar pane: under the heading
// "Allow in the Menu Bar" (in the language of the system, from the heading table the system
// ships) one switch per application, each with the static text naming it before it. The switches
// are the system's: every instance of Settings shows the same ones, and what a press does is the
// scenario's (the switch flips at once, late, never, or flips back; a disabled one ignores it).
//
// Opening the pane's address with Settings starts an instance when none runs or a new one is
// asked for: a real process (ChildProcesses), which hides itself shortly after launch when the
// open configuration says so, and whose pane fills in a moment after its window appears. The
// user's own instance, when the scenario has one, lives in the simulation only.
//
// A part of the world: guarded by its lock.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/ApplicationLauncher.h"
#include "sim/apps/Applications.h"
#include "sim/apps/ProcessManager.h"
#include "sim/ax/ElementTree.h"
#include "sim/scenario/ScenarioSettings.h"
#include "sim/windows/ForeignWindows.h"
#include "sim/windows/WindowList.h"
#include "sim/world/Scheduler.h"

namespace quorvane::sim {

class SystemSettings {
  public:
    static constexpr std::string_view bundleIdentifier = "com.apple.systempreferences";
    static constexpr std::string_view name = "System Settings";
    static constexpr std::string_view bundlePath = "/System/Applications/System Settings.app";
    static constexpr std::string_view menuBarPaneURL =
        "x-apple.systempreferences:com.apple.ControlCenter-Settings.extension";
    static constexpr std::string_view loginItemsTitle = "Login Items";
    static constexpr std::string_view headingKey = "Allow in the Menu Bar";
    static constexpr std::string_view headingTablePath =
        "/System/Library/ExtensionKit/Extensions/ControlCenterSettings.appex/Contents/Resources/"
        "Localizable.loctable";

    struct Parts {
        ElementTree& elements;
        Applications& applications;
        ProcessManager& processes;
        ForeignWindows& windows;
        const WindowList& windowList;
        Scheduler& scheduler;
    };

    SystemSettings(const ScenarioSettings& scenario, const std::vector<std::string>& languages,
                   Parts parts);

    // Writes the heading table below the system root. Throws PropertyListError.
    void installFiles(const std::filesystem::path& systemRoot) const;
    // Starts the user's own instance, when the scenario has one.
    void launchUserInstance();

    // Brings Settings forward at its Login Items, in the instance that runs (the first) or in a
    // new one of the user's; answers that instance.
    std::int32_t openLoginItems();
    // How often Login Items were brought forward.
    int loginItemsOpenings() const { return loginItemsOpenings_; }

    // The workspace opens `url` with Settings: answers the instance that opened it, or none.
    std::optional<std::int32_t> open(std::string_view url,
                                     const platform::OpenConfiguration& configuration);

    // What pressing a switch's element does.
    platform::AXError press(std::size_t control);
    // A switch's value as its element answers it: 1 when allowed.
    double value(std::size_t control) const;

    // Inspection and the user's own changes, by label (the first switch with it).
    std::vector<std::int32_t> instances() const;
    std::optional<bool> allowed(std::string_view label) const;
    void setAllowed(std::string_view label, bool allowed);
    int presses(std::string_view label) const;
    const std::string& heading() const { return heading_; }

  private:
    struct Switch {
        ScenarioSwitch described;
        bool allowed = true;
        int presses = 0;
    };

    std::optional<std::size_t> find(std::string_view label) const;
    std::int32_t startInstance(const platform::OpenConfiguration& configuration);
    void showPane(std::int32_t pid);
    void fillPane(std::int32_t pid, std::uint64_t group);
    void flip(std::size_t control);

    ScenarioSettings scenario_;
    Parts parts_;
    std::string heading_;
    std::vector<Switch> switches_;
    // The instances that show Login Items in a window of their own.
    std::set<std::int32_t> showingLoginItems_;
    int loginItemsOpenings_ = 0;
};

}  // namespace quorvane::sim
