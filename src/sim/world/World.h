#pragma once

// The simulated operating system's state, in parts by concern:
//
//   world/     the displays, permissions and injected faults; the lock; the run loop hooks
//   ax/        the Accessibility trees of the applications
//   apps/      the applications, which one is frontmost, launching and ending them, and the
//              real processes some of them run in, with the state files others read
//   settings/  System Settings and its Menu Bar pane
//   menubar/   the status items, the order the system keeps and the layout of the bar
//   windows/   the window server's world side: the one window list of every application,
//              other applications' windows and popups, hit testing
//   input/     the pointer, buttons and modifier keys, command-drags, event taps
//   files/     the system's files below the simulated home
//
// The platform services of the sub-folders answer from these parts; tests drive and inspect the
// world through the operations below.
//
// Thread-safe: one lock guards every part. The parts have no locks of their own and are reached
// only through `Locked`, which holds the lock while it lives; callbacks into the application
// (button actions, tap callbacks, notifications) are posted to the main loop, never called
// under the lock. One lock is enough: the critical sections are short reads and updates, and
// nothing waits on the clock while holding it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/RunLoop.h"
#include "platform/Accessibility.h"
#include "platform/InputEvents.h"
#include "platform/LoginItems.h"
#include "platform/SystemInfo.h"
#include "platform/Workspace.h"
#include "sim/apps/ApplicationRecords.h"
#include "sim/apps/Applications.h"
#include "sim/apps/ChildProcesses.h"
#include "sim/apps/LoginItemRegistry.h"
#include "sim/apps/ProcessIdentifiers.h"
#include "sim/apps/ProcessManager.h"
#include "sim/ax/ElementTree.h"
#include "sim/files/KeptOrderFile.h"
#include "sim/files/PositionTableFile.h"
#include "sim/files/PrivacyGrantsFile.h"
#include "sim/input/ApplicationPort.h"
#include "sim/input/EventRouter.h"
#include "sim/input/EventTaps.h"
#include "sim/menubar/MenuBar.h"
#include "sim/menubar/MenuBarView.h"
#include "sim/menubar/PlacedItem.h"
#include "sim/scenario/Scenario.h"
#include "sim/settings/SystemSettings.h"
#include "sim/windows/ForeignWindows.h"
#include "sim/windows/HitTarget.h"
#include "sim/windows/ScreenMap.h"
#include "sim/windows/WindowList.h"
#include "sim/world/Displays.h"
#include "sim/world/Identifiers.h"
#include "sim/world/InjectedFaults.h"
#include "sim/world/Permissions.h"
#include "sim/world/Scheduler.h"

namespace quorvane::sim {

class World {
  public:
    struct Options {
        std::filesystem::path home;
        // This application's process as the simulated system sees it.
        std::int32_t processIdentifier = processIdentifiers::thisApplication;
        std::string executablePath;
        std::vector<std::string> arguments;
        // The program applications that run as real processes run (in its simulated-application
        // mode); without one, none can.
        std::optional<std::string> processProgram;
        // Where their state files go.
        std::filesystem::path applicationRecords = ApplicationRecords::defaultFolder();
    };

    // The lock, and the parts of the world it guards.
    class Locked {
      public:
        explicit Locked(World& world) : world_(world), lock_(world.mutex_) {}

        ElementTree& elements() const { return world_.elements_; }
        Applications& applications() const { return world_.applications_; }
        ProcessManager& processes() const { return world_.processes_; }
        ChildProcesses& children() const { return world_.children_; }
        SystemSettings& settings() const { return world_.settings_; }
        LoginItemRegistry& loginItems() const { return world_.loginItems_; }
        MenuBar& menuBar() const { return world_.menuBar_; }
        // The list has a lock of its own, taken after the world's.
        WindowList& windowList() const { return world_.windowList_; }
        ForeignWindows& foreignWindows() const { return world_.foreignWindows_; }
        ScreenMap& screenMap() const { return world_.screenMap_; }
        EventRouter& input() const { return world_.input_; }
        Identifiers& identifiers() const { return world_.identifiers_; }
        EventTaps& taps() const { return world_.taps_; }
        Displays& displays() const { return world_.displays_; }
        Permissions& permissions() const { return world_.permissions_; }
        InjectedFaults& faults() const { return world_.faults_; }

      private:
        World& world_;
        std::unique_lock<std::mutex> lock_;
    };

    // Throws ScenarioError for a scenario that gives an application this process's identifier,
    // and PropertyListError when the system's files cannot be written.
    World(RunLoop& loop, const Scenario& scenario, Options options);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    Locked lock() { return Locked(*this); }

    // What does not change while the world lives; read without the lock.
    Scheduler& scheduler() { return scheduler_; }
    RunLoop& loop() const { return scheduler_.loop(); }
    Clock& clock() const { return scheduler_.clock(); }
    const Options& options() const { return options_; }
    const std::filesystem::path& home() const { return options_.home; }
    std::filesystem::path positionFile() const { return table_.path(); }
    platform::OperatingSystemVersion systemVersion() const { return version_; }
    bool usesPositionTable() const { return Scenario::ordersByWeights(version_); }
    const std::string& bundleIdentifier() const { return bundleIdentifier_; }
    const std::string& applicationName() const { return applicationName_; }
    const std::vector<std::string>& languages() const { return languages_; }
    std::int32_t ownProcessIdentifier() const { return options_.processIdentifier; }
    // The window server's list of every window; it has a lock of its own and may be used with
    // or without the world's.
    WindowList& windowList() { return windowList_; }

    // Inspection.
    std::vector<PlacedItem> statusItems();
    std::optional<PlacedItem> statusItem(std::uint64_t id);
    // The extra with that Accessibility identifier or title, or this application's status item
    // with that autosave name.
    std::optional<PlacedItem> findItem(std::string_view identifierOrTitle);
    // Every item of that name.
    std::vector<PlacedItem> findItems(std::string_view identifierOrTitle);
    std::vector<MenuBarView> menuBars();
    HitTarget hitTest(Point point);
    Point pointer();
    std::vector<std::string> chosenMenuItems();
    std::vector<std::string> openedURLs();
    int accessPromptCount();
    int postEventAccessRequestCount();
    std::vector<platform::WindowInfo> popups();
    // The system's order of keys before 27.0.0, left to right.
    std::vector<std::string> keptOrder();
    // Runs a pending layout now (main loop).
    void layoutIfNeeded();

    // Input as the user makes it.
    void movePointer(Point point);
    void mouseDown(Point point, platform::EventFlags flags = 0,
                   platform::MouseButton button = platform::MouseButton::left);
    void mouseUp(Point point, platform::EventFlags flags = 0,
                 platform::MouseButton button = platform::MouseButton::left);
    void click(Point point, platform::EventFlags flags = 0,
               platform::MouseButton button = platform::MouseButton::left);
    // The pointer moved with a button held down (after mouseDown).
    void mouseDragged(Point point, platform::EventFlags flags = 0,
                      platform::MouseButton button = platform::MouseButton::left);
    // A key pressed and let go.
    void typeKey(const KeyStroke& key, platform::EventFlags flags = 0);
    // A turn of the scroll wheel at the pointer (no momentum follows it).
    void scrollWheel(ScrollDelta delta);
    // A drag with the command key from one point to another.
    void commandDrag(Point from, Point to);
    void holdModifiers(platform::EventFlags flags);
    void holdMouseButtons(std::uint32_t buttons);
    // The system disables every enabled tap and tells it why.
    void disableTaps(platform::EventType reason);

    // This application's user interface, where input routing hands its events (none detaches
    // it; main loop).
    void attachApplication(ApplicationPort* port);
    // The titles of this application's main menu, left to right (the first is its application
    // menu, which the bar shows as its name, after the Apple menu); none: it has no main menu.
    void setOwnMenus(const std::vector<std::string>& titles);
    // Which of them has its menu open under it (none: no menu is).
    void setOpenOwnMenu(std::optional<int> menu);
    // Runs this application's button action now, with `event` as the status bar's current
    // event (main loop, without the lock).
    void performStatusItemAction(std::uint64_t statusItem,
                                 std::optional<platform::ApplicationEvent> event);

    // Applications. Launching answers 0 when the process identifier is taken.
    std::int32_t launch(const ScenarioApplication& application);
    void terminateApplication(std::int32_t pid);
    void hideApplication(std::int32_t pid);
    void unhideApplication(std::int32_t pid);
    void activateApplication(std::int32_t pid);
    // Delivers now the workspace notifications announced so far (main loop, without the lock).
    void deliverPendingNotifications();

    // System Settings: its running instances, and the switches of its Menu Bar pane by label.
    std::vector<std::int32_t> settingsInstances();
    std::optional<bool> switchAllowed(std::string_view label);
    void setSwitchAllowed(std::string_view label, bool allowed);
    int switchPresses(std::string_view label);

    // This application's login item, as its service and the user change it.
    platform::LoginItemStatus loginItemStatus();
    // Throw LoginItemError; nothing changes then.
    void registerLoginItem();
    void unregisterLoginItem();
    // The user switches it on in Settings' Login Items: false, changing nothing, unless it waits
    // for approval. Throws PropertyListError when the system cannot record it.
    bool approveLoginItem();
    // The service's shortcut: Settings comes forward at its Login Items.
    void openLoginItemsSettings();
    int loginItemsOpenings();

    // Status items of other applications.
    std::uint64_t addExtra(std::int32_t pid, const ScenarioExtra& extra);
    void removeExtra(std::uint64_t statusItem);
    void setExtraWidth(std::uint64_t statusItem, double width);
    void setExtraTitle(std::uint64_t statusItem, std::optional<std::string> title);

    // Other applications' windows and popups.
    std::uint32_t addWindow(std::int32_t pid, platform::WindowLevel level, Rect bounds,
                            std::string title = {});
    void closeWindow(std::uint32_t number);
    void closePopups();

    // Displays.
    void setScreens(std::vector<ScenarioScreen> screens);
    void setMenuBarScreen(int index);

    // Faults and permissions.
    void setResponseDelay(std::int32_t pid, double seconds);
    // The owning application takes `seconds` longer for every request about `element` (as
    // for a menu item whose title it works out when asked).
    void setElementResponseDelay(std::uint64_t element, double seconds);
    void setSilent(std::int32_t pid, bool silent);
    void setAttributeError(std::uint64_t element, std::string attribute, platform::AXError error);
    // The owning application answers `attribute` of `element` with `value` instead of the truth
    // (as an application whose view lags behind its window does); none answers the truth again.
    void setReportedValue(std::uint64_t element, std::string attribute,
                          std::optional<platform::AXValue> value);
    // Requests for several attributes of `element` at once fail with `error` (success: answered
    // again), while single requests are still answered.
    void setMultipleAttributesError(std::uint64_t element, platform::AXError error);
    // Requests for the action names of `element` fail with `error` (success: answered again).
    void setActionNamesError(std::uint64_t element, platform::AXError error);
    void failNextHitTests(int count);
    void setAccessibilityTrusted(bool trusted);
    void setPostEventAccess(bool allowed);
    // The user allows this application the service in System Settings: it is on from now on,
    // also for a world built later on the same home. Throws PropertyListError when the system
    // cannot record it; nothing changes then.
    void grant(PrivacyService service);
    void setTapCreationFails(bool fails);
    void setEventCreationFails(bool fails);
    // The menu bar keeps the order it last read from the position table, whatever the file holds.
    void setPositionTableIgnored(bool ignored);

    // Elements, for trees a scenario cannot describe.
    std::uint64_t extrasMenuBarElement(std::int32_t pid);
    std::uint64_t elementOf(std::uint64_t statusItem);
    std::uint64_t addElement(std::uint64_t parent, std::string role,
                             std::map<std::string, platform::AXValue, std::less<>> values = {});
    void removeElement(std::uint64_t element);

  private:
    void launchScenarioApplications(const Scenario& scenario);
    void turnOn(PrivacyService service);

    // Unchanging.
    Options options_;
    platform::OperatingSystemVersion version_;
    std::string bundleIdentifier_;
    std::string applicationName_;
    std::vector<std::string> languages_;

    // The parts, each built on those before it.
    std::mutex mutex_;
    WindowList windowList_;
    Scheduler scheduler_;
    Identifiers identifiers_;
    ApplicationRecords records_;
    PositionTableFile table_;
    KeptOrderFile keptOrderFile_;
    PrivacyGrantsFile grants_;
    LoginItemRegistry loginItems_;
    Permissions permissions_;
    InjectedFaults faults_;
    Displays displays_;
    ElementTree elements_;
    Applications applications_;
    MenuBar menuBar_;
    ForeignWindows foreignWindows_;
    ScreenMap screenMap_;
    EventTaps taps_;
    EventRouter input_;
    ChildProcesses children_;
    ProcessManager processes_;
    SystemSettings settings_;
};

}  // namespace quorvane::sim
