#pragma once

// The simulated operating system's state: displays and their menu bars, running applications
// with their Accessibility trees, status items (other applications' extras and this
// application's own), windows and popups, the pointer, buttons and modifier keys, event taps and
// workspace observers. The platform services of this folder answer from it; tests drive and
// inspect it through the operations below.
//
// Menu bar layout: the status items of the menu bar display sit from its right edge leftwards,
// each as wide as its window, in the order the system keeps. From 27.0.0 on that order comes
// from the position table file: smaller weights sit further right. Before 27.0.0 it is a list the
// system keeps in memory, which command-drags change. Whatever does not fit right of the camera
// housing, or right of the frontmost application's menus, is placed off the display, left of
// it. Layouts run on the main loop, after any change that needs one.
//
// Thread-safe: one lock guards the state; callbacks into the application (button actions, tap
// callbacks, notifications) are always posted to the main loop, never called under the lock.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/RunLoop.h"
#include "platform/Accessibility.h"
#include "platform/InputEvents.h"
#include "platform/RunningApplication.h"
#include "platform/StatusBar.h"
#include "platform/Workspace.h"
#include "sim/Scenario.h"

namespace quorvane::sim {

class SimAccessibility;
class SimInputEvents;
class SimWorkspace;
class SimScreens;
class SimStatusBar;
class SimStatusItem;
class SimSystemInfo;

// Where a status item is, as the inspection API reports it.
struct PlacedItem {
    std::uint64_t id = 0;
    std::int32_t processIdentifier = 0;
    std::string ownerName;
    std::string key;
    std::string label;
    Rect frame;  // global, top-left origin
    bool onScreen = false;
    bool own = false;
    std::optional<int> screen;  // index of the display that contains its centre
};

// One display's menu bar as it looks now.
struct MenuBarView {
    int screen = 0;
    std::string name;
    Rect frame;
    double height = 0;
    std::optional<Rect> cameraHousing;
    std::vector<std::string> menus;  // the frontmost application's menus
    double menusEnd = 0;             // x where its menus end
    bool holdsStatusItems = false;
    std::vector<PlacedItem> items;      // shown, left to right
    std::vector<PlacedItem> offScreen;  // pushed off, left to right
};

// What lies at a point, as the system-wide hit test sees it.
struct HitTarget {
    enum class Kind { nothing, window, statusItem, innerElement, applicationMenu, menuBar };
    Kind kind = Kind::nothing;
    std::int32_t processIdentifier = 0;
    std::uint64_t element = 0;
    std::uint64_t statusItem = 0;
    std::uint32_t window = 0;
};

class World {
  public:
    struct Options {
        std::filesystem::path home;
        std::int32_t processIdentifier = 0;
        std::string executablePath;
        std::vector<std::string> arguments;
    };

    // The process that owns the menu bar and the status item windows' server.
    static constexpr std::int32_t windowServerProcessIdentifier = 88;

    // An event tap as the system keeps it; guarded by the world's lock.
    struct TapState {
        std::uint64_t mask = 0;
        platform::EventTap::Callback callback;
        RunLoop* loop = nullptr;
        bool enabled = false;
        bool valid = true;
    };

    World(RunLoop& loop, const Scenario& scenario, Options options);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    RunLoop& loop() const { return loop_; }
    Clock& clock() const { return loop_.clock(); }
    const std::filesystem::path& home() const { return options_.home; }
    std::filesystem::path positionFile() const;
    platform::OperatingSystemVersion systemVersion() const { return version_; }
    bool usesPositionTable() const {
        return version_ >= platform::OperatingSystemVersion{27, 0, 0};
    }
    std::int32_t ownProcessIdentifier() const { return options_.processIdentifier; }

    // Inspection.
    std::vector<PlacedItem> statusItems();
    std::optional<PlacedItem> statusItem(std::uint64_t id);
    // The extra with that Accessibility identifier or title, or this application's status item
    // with that autosave name.
    std::optional<PlacedItem> findItem(std::string_view identifierOrTitle);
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
    // A drag with the command key from one point to another.
    void commandDrag(Point from, Point to);
    void holdModifiers(platform::EventFlags flags);
    void holdMouseButtons(std::uint32_t buttons);
    // The system disables every enabled tap and tells it why.
    void disableTaps(platform::EventType reason);

    // Applications.
    std::int32_t launch(const ScenarioApplication& application);
    void terminateApplication(std::int32_t pid);
    void hideApplication(std::int32_t pid);
    void unhideApplication(std::int32_t pid);
    void activateApplication(std::int32_t pid);

    // Status items of other applications.
    std::uint64_t addExtra(std::int32_t pid, const ScenarioExtra& extra);
    void removeExtra(std::uint64_t statusItem);
    void setExtraWidth(std::uint64_t statusItem, double width);
    void setExtraTitle(std::uint64_t statusItem, std::optional<std::string> title);

    // Windows and popups.
    std::uint32_t addWindow(std::int32_t pid, std::int32_t layer, Rect bounds,
                            std::string title = {});
    void closeWindow(std::uint32_t number);
    void closePopups();

    // Displays.
    void setScreens(std::vector<ScenarioScreen> screens);
    void setMenuBarScreen(int index);

    // Faults and permissions.
    void setResponseDelay(std::int32_t pid, double seconds);
    void setSilent(std::int32_t pid, bool silent);
    void setAttributeError(std::uint64_t element, std::string attribute, platform::AXError error);
    // The owning application answers `attribute` of `element` with `value` instead of the truth
    // (as an application whose view lags behind its window does); none answers the truth again.
    void setReportedValue(std::uint64_t element, std::string attribute,
                          std::optional<platform::AXValue> value);
    // Requests for several attributes of `element` at once fail with `error` (success: answered
    // again), while single requests are still answered.
    void setMultipleAttributesError(std::uint64_t element, platform::AXError error);
    void failNextHitTests(int count);
    void setAccessibilityTrusted(bool trusted);
    void setPostEventAccess(bool allowed);
    void setTapCreationFails(bool fails);
    void setEventCreationFails(bool fails);

    // Elements, for trees a scenario cannot describe.
    std::uint64_t extrasMenuBarElement(std::int32_t pid);
    std::uint64_t elementOf(std::uint64_t statusItem);
    std::uint64_t addElement(std::uint64_t parent, std::string role,
                             std::map<std::string, platform::AXValue, std::less<>> values = {});
    void removeElement(std::uint64_t element);

  private:
    friend class SimAccessibility;
    friend class SimInputEvents;
    friend class SimWorkspace;
    friend class SimScreens;
    friend class SimStatusBar;
    friend class SimStatusItem;
    friend class SimStatusBarWindow;
    friend class SimStatusBarButton;
    friend class SimSystemInfo;

    enum class NodeKind {
        application,
        extrasBar,
        mainMenuBar,
        mainMenuItem,
        statusItem,
        group,
        inner,
        menu,
        menuItem,
        window,
        generic,
    };

    struct Node {
        std::uint64_t id = 0;
        NodeKind kind = NodeKind::generic;
        std::int32_t pid = 0;
        std::uint64_t parent = 0;
        std::vector<std::uint64_t> children;
        std::string role;
        std::map<std::string, platform::AXValue, std::less<>> values;
        std::map<std::string, platform::AXError, std::less<>> failures;
        std::map<std::string, platform::AXValue, std::less<>> reported;
        platform::AXError multipleFailure = platform::AXError::success;
        std::uint64_t statusItem = 0;
        std::uint32_t window = 0;
        int menuIndex = 0;  // main menu items: which title
    };

    struct Application {
        std::int32_t pid = 0;
        std::uint64_t sequence = 0;
        std::optional<std::string> bundleIdentifier;
        std::optional<std::string> name;
        std::string bundlePath;
        std::string executablePath;
        TimePoint launchDate;
        bool hidden = false;
        bool terminated = false;
        bool refusesTermination = false;
        bool isThis = false;
        double responseDelay = 0;
        bool silent = false;
        std::vector<std::string> menus;
        std::uint64_t element = 0;
        std::uint64_t extrasBar = 0;
        std::uint64_t mainMenuBar = 0;
    };

    struct StatusItemState {
        std::uint64_t id = 0;
        std::uint64_t sequence = 0;
        std::int32_t pid = 0;
        bool own = false;
        bool removed = false;
        std::string owner;
        std::string uid;
        std::optional<std::string> explicitKey;
        double length = 0;
        bool visible = true;
        bool fixed = false;
        // Extras.
        std::optional<std::string> identifier;
        std::optional<std::string> title;
        std::optional<std::string> description;
        std::optional<std::string> help;
        std::optional<std::string> symbol;
        std::optional<ScenarioPopup> popup;
        std::uint64_t menu = 0;
        platform::AXError pressResult = platform::AXError::success;
        // This application's button.
        std::optional<platform::Image> image;
        std::optional<std::string> toolTip;
        bool accessibilityElement = true;
        platform::StatusBarButton::Action action;
        std::uint64_t actionMask = platform::eventMaskBit(platform::EventType::leftMouseUp);
        platform::StatusBarButton* button = nullptr;
        // The window: content view width = button superview width + padding.
        double padding = 0;
        std::uint64_t contentView = 0;
        std::uint64_t superview = 0;
        std::uint64_t buttonView = 0;
        std::uint64_t paddingConstraint = 0;
        std::uint64_t heightConstraint = 0;
        std::uint64_t buttonConstraint = 0;
        // Layout.
        std::optional<Rect> frame;
        bool onScreen = false;
        std::uint64_t element = 0;
        std::uint32_t windowNumber = 0;

        std::string key() const { return explicitKey.value_or("status:" + owner + "::" + uid); }
    };

    struct WindowState {
        std::uint32_t number = 0;
        std::int32_t pid = 0;
        std::int32_t layer = 0;
        Rect bounds;
        std::string title;
        std::uint64_t element = 0;
        std::uint64_t popupOf = 0;  // the status item whose popup it is
        std::uint64_t sequence = 0;
    };

    struct ObserverEntry {
        platform::WorkspaceNotification notification;
        platform::Workspace::Observer observer;
    };

    // All below: the lock is held.
    Application* applicationLocked(std::int32_t pid);
    Application* runningLocked(std::int32_t pid);
    platform::RunningApplication runningApplicationLocked(const Application& application) const;
    StatusItemState* itemLocked(std::uint64_t id);
    Node* nodeLocked(std::uint64_t id);
    std::uint64_t newNodeLocked(NodeKind kind, std::int32_t pid, std::uint64_t parent,
                                std::string role);
    void removeNodeLocked(std::uint64_t id);
    std::int32_t launchLocked(const ScenarioApplication& application, bool isThis);
    std::uint64_t addExtraLocked(Application& application, const ScenarioExtra& extra, int index);
    StatusItemState& addStatusItemLocked(std::int32_t pid, bool own);
    std::uint64_t addOwnStatusItemLocked(double length);
    void removeStatusItemLocked(std::uint64_t id);
    std::uint64_t buildMenuLocked(std::int32_t pid, std::uint64_t parent,
                                  const std::vector<ScenarioMenuItem>& entries);
    void terminateLocked(std::int32_t pid);
    void activateLocked(std::int32_t pid);
    void notifyLocked(platform::WorkspaceNotification notification, const Application& application);
    void notifyScreensLocked();

    double stripHeightLocked(std::size_t screen) const;
    std::optional<Rect> housingLocked(std::size_t screen) const;
    double menusWidthLocked(const Application& application) const;
    std::vector<std::pair<std::string, Rect>> menuTitleRectsLocked(std::size_t screen) const;
    double resolvedLengthLocked(const StatusItemState& item) const;
    double windowWidthLocked(const StatusItemState& item) const;
    void setLengthLocked(StatusItemState& item, double length);
    void setNeedsLayoutLocked();
    void layoutLocked();
    std::map<std::string, double> readWeightsLocked(std::vector<StatusItemState*>& shown);
    std::vector<StatusItemState*> layoutOrderLocked();
    std::string labelLocked(const StatusItemState& item) const;
    PlacedItem placedLocked(const StatusItemState& item) const;
    std::optional<int> screenContainingLocked(Point point) const;

    HitTarget hitTestLocked(Point point) const;
    std::vector<const WindowState*> windowsFrontToBackLocked() const;
    void pressStatusItemLocked(StatusItemState& item, bool viaAccessibility);
    void openPopupLocked(StatusItemState& item);
    void closePopupsLocked(std::optional<std::int32_t> pid = std::nullopt);
    void closeWindowLocked(std::uint32_t number);
    void chooseMenuItemLocked(Node& node);
    void sendActionLocked(const StatusItemState& item,
                          std::optional<platform::ApplicationEvent> event);

    void handleEventLocked(const platform::Event& event, bool synthetic);
    void deliverToTapsLocked(platform::EventType type, const platform::Event& event);
    void dropLocked(StatusItemState& item, double x);

    // Schedules work on the main loop that runs only while this world exists.
    void postLocked(std::function<void()> work);
    void postDelayedLocked(Duration delay, std::function<void()> work);

    RunLoop& loop_;
    Options options_;
    platform::OperatingSystemVersion version_;
    double thickness_;
    std::string bundleIdentifier_;
    std::string applicationName_;
    std::vector<std::string> languages_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    mutable std::mutex mutex_;
    std::uint64_t nextId_ = 100;
    std::uint64_t nextSequence_ = 0;
    std::uint32_t nextWindowNumber_ = 1;
    std::int32_t nextPid_ = 301;
    std::set<std::int32_t> reservedPids_;

    std::vector<ScenarioScreen> screens_;
    int menuBarScreen_ = 0;

    std::map<std::uint64_t, Node> nodes_;
    std::vector<Application> applications_;
    std::int32_t frontmost_ = 0;
    std::vector<std::int32_t> activationOrder_;
    std::map<std::uint64_t, StatusItemState> statusItems_;
    std::vector<WindowState> windows_;
    std::vector<std::string> keptOrder_;
    std::map<std::string, double> lastWeights_;
    bool layoutPending_ = false;
    int ownItemCount_ = 0;

    Point pointer_;
    std::uint32_t userButtons_ = 0;
    std::uint32_t postedButtons_ = 0;
    platform::EventFlags userModifiers_ = 0;
    std::uint64_t pressTarget_ = 0;
    std::uint64_t pressClosedPopupOf_ = 0;
    std::uint64_t dragItem_ = 0;
    bool dragMoved_ = false;
    std::optional<platform::ApplicationEvent> currentEvent_;

    std::vector<std::weak_ptr<TapState>> taps_;
    std::map<std::uint64_t, ObserverEntry> workspaceObservers_;
    std::map<std::uint64_t, std::function<void()>> screenObservers_;
    std::uint64_t nextObserver_ = 1;

    bool trusted_ = true;
    bool postAccess_ = true;
    bool grantOnRequest_ = false;
    int promptCount_ = 0;
    int requestCount_ = 0;
    bool tapCreationFails_ = false;
    bool eventCreationFails_ = false;
    int failingHitTests_ = 0;
    std::vector<std::string> chosenMenuItems_;
    std::vector<std::string> openedURLs_;
    std::atomic<double> globalTimeout_ = 6.0;
};

}  // namespace quorvane::sim
