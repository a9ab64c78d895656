/*
 * Holds the simulated desktop: displays, applications, status items, windows, accessibility nodes
 * and input state. Methods whose names end in Locked expect the caller to hold mutex_; the public
 * ones take it themselves. Changes that can move status items call setNeedsLayoutLocked(), which
 * posts one layout to the loop, and layoutLocked() then gives the items their frames. Input goes
 * through handleEventLocked(), which hit-tests against those frames, works popups, actions and
 * drags, and passes the event to the taps. Callbacks are posted and run without the mutex, so they
 * can call back into the world.
 */
#include "sim/World.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/PropertyList.h"
#include "sim/SystemPaths.h"

namespace quorvane::sim {
namespace {

using platform::AXError;
using platform::EventType;

// The constructor writes the table of weights under this key and readWeightsLocked() looks it up
// there. In the table a smaller weight means further right.
constexpr std::string_view tablePreferenceKey = "TrailingItemPreferredPositions";
// A status item narrower than this gets a padded window on newer systems.
constexpr double tinyLength = 4;
// Width added to an own item that is narrower than tinyLength: a length of 3 gives a window of 11,
// while a length of 4 stays at 4.
constexpr double placeholderPadding = 8;
constexpr std::int32_t statusWindowLayer = 25;
constexpr std::int32_t mainMenuWindowLayer = 24;
constexpr std::int32_t popupWindowLayer = 101;

// Counts UTF-8 characters by skipping continuation bytes, which have the form 10xxxxxx. An
// accented letter stored in two bytes counts once, so it does not make a menu title wider.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

// The width is estimated, not measured: "File" takes 16 + 7 * 4 = 44. Layout and hit tests both
// rely on this estimate.
double menuTitleWidth(std::size_t index, std::string_view title) {
    // The Apple menu is an icon; the others are text.
    return index == 0 ? 36 : 16 + 7 * static_cast<double>(characterCount(title));
}

// An empty string counts as blank too, because all_of is true for an empty range. The unsigned
// char parameter matters, since isspace is undefined for negative values.
bool isBlank(const std::optional<std::string>& text) {
    return !text || std::all_of(text->begin(), text->end(),
                                [](unsigned char c) { return std::isspace(c) != 0; });
}

// Leaves the button and click count at their defaults, which suits moves, drags and tap notices.
// mouseDown() and mouseUp() fill in their events themselves because they need both.
platform::Event makeEvent(EventType type, Point location, platform::EventFlags flags,
                          std::uint64_t timestamp) {
    platform::Event event;
    event.type = type;
    event.location = location;
    event.flags = flags;
    event.timestamp = timestamp;
    return event;
}

// The bits used in userButtons_ and postedButtons_: 2 for the right button, 1 for anything else.
std::uint32_t buttonBit(platform::MouseButton button) {
    return button == platform::MouseButton::right ? 2u : 1u;
}

}  // namespace

World::World(RunLoop& loop, const Scenario& scenario, Options options)
    : loop_(loop),
      options_(std::move(options)),
      version_(scenario.systemVersion),
      thickness_(scenario.statusBarThickness),
      bundleIdentifier_(scenario.bundleIdentifier),
      applicationName_(scenario.applicationName),
      languages_(scenario.languages) {
    std::lock_guard lock(mutex_);
    screens_ = scenario.screens;
    menuBarScreen_ = scenario.menuBarScreen;
    pointer_ = scenario.pointer;
    userModifiers_ = scenario.heldModifiers;
    userButtons_ = scenario.heldMouseButtons;
    trusted_ = scenario.accessibilityTrusted;
    postAccess_ = scenario.postEventAccess;
    grantOnRequest_ = scenario.grantPostEventAccessOnRequest;

    // Identifiers the scenario gives are kept free; one that is this process's own is not used.
    for (const ScenarioApplication& application : scenario.applications) {
        if (application.processIdentifier) {
            reservedPids_.insert(*application.processIdentifier);
        }
    }
    std::int32_t frontmost = 0;
    for (ScenarioApplication application : scenario.applications) {
        // The identifier belongs to this process, so the described application is given another
        // one by launchLocked().
        if (application.processIdentifier == options_.processIdentifier) {
            application.processIdentifier.reset();
        }
        const std::int32_t pid = launchLocked(application, false);
        // If several applications are marked as frontmost, the first one wins.
        if (application.frontmost && frontmost == 0) {
            frontmost = pid;
        }
    }
    // This application is launched after the others and is not put in front, even if the scenario
    // marks no application as frontmost. The fallback below takes the first one that is not
    // hidden.
    ScenarioApplication self;
    self.processIdentifier = options_.processIdentifier;
    self.bundleIdentifier = bundleIdentifier_;
    self.name = applicationName_;
    launchLocked(self, true);
    if (frontmost == 0) {
        for (const Application& application : applications_) {
            if (!application.isThis && !application.hidden) {
                frontmost = application.pid;
                break;
            }
        }
    }
    if (frontmost != 0) {
        activateLocked(frontmost);
    }

    // The keys of the extras, left to right as the file lists them.
    std::vector<std::string> listed;
    for (const auto& [id, item] : statusItems_) {
        // Items that share a key share one place in the order, so the key is listed once.
        if (std::find(listed.begin(), listed.end(), item.key()) == listed.end()) {
            listed.push_back(item.key());
        }
    }
    if (usesPositionTable()) {
        const auto file = positionFile();
        std::error_code error;
        // An existing file is left as it is, so an arrangement from an earlier run takes
        // precedence over the scenario's positions.
        if (!std::filesystem::exists(file, error)) {
            std::map<std::string, double> weights(scenario.positions.begin(),
                                                  scenario.positions.end());
            double top = 0;
            for (const auto& [key, weight] : weights) {
                top = std::max(top, weight);
            }
            // Walking from the right end gives the rightmost newcomer the smallest new weight.
            // With weights {A: 10} and the keys B, A, C listed left to right, C gets 11 and B gets
            // 12, so the bar reads B, C, A.
            for (auto key = listed.rbegin(); key != listed.rend(); ++key) {
                if (!weights.contains(*key)) {
                    weights[*key] = ++top;
                }
            }
            PropertyList::Dictionary table;
            for (const auto& [key, weight] : weights) {
                table[key] = PropertyList(weight);
            }
            PropertyList::Dictionary root;
            root[std::string(tablePreferenceKey)] = PropertyList(std::move(table));
            std::filesystem::create_directories(file.parent_path(), error);
            PropertyList(std::move(root)).writeFile(file, PropertyList::Format::binary);
        }
    } else {
        keptOrder_ = scenario.order;
        std::vector<std::string> missing;
        for (const std::string& key : listed) {
            if (std::find(keptOrder_.begin(), keptOrder_.end(), key) == keptOrder_.end()) {
                missing.push_back(key);
            }
        }
        // keptOrder_ runs left to right, and keys the scenario does not place join at the left in
        // listed order. An order of [A] with B, A, C listed becomes [B, C, A].
        keptOrder_.insert(keptOrder_.begin(), missing.begin(), missing.end());
    }
    setNeedsLayoutLocked();
}

World::~World() = default;

std::filesystem::path World::positionFile() const {
    return menuBarPositionFile(options_.home);
}

// ---------------------------------------------------------------------------------------------
// Scheduling

void World::postLocked(std::function<void()> work) {
    // Work is posted even when the caller is already on the loop's thread, so it does not run
    // inside the caller's lock. The weak pointer drops work that comes due after the world has
    // gone.
    loop_.post([alive = std::weak_ptr<int>(alive_), work = std::move(work)] {
        if (alive.lock()) {
            work();
        }
    });
}

void World::postDelayedLocked(Duration delay, std::function<void()> work) {
    auto guarded = [alive = std::weak_ptr<int>(alive_), work = std::move(work)] {
        if (alive.lock()) {
            work();
        }
    };
    // A delay is set up on the loop's own thread. From elsewhere the request is first posted
    // there, so the delay starts when that post runs rather than at the call.
    if (loop_.isLoopThread()) {
        loop_.postDelayed(delay, std::move(guarded));
    } else {
        loop_.post([this, delay, alive = std::weak_ptr<int>(alive_),
                    guarded = std::move(guarded)]() mutable {
            // Checked before loop_ is read, because loop_ is reached through this.
            if (alive.lock()) {
                loop_.postDelayed(delay, std::move(guarded));
            }
        });
    }
}

// ---------------------------------------------------------------------------------------------
// Nodes

World::Node* World::nodeLocked(std::uint64_t id) {
    // The pointer refers to the stored node, so it must not be used after removeNodeLocked() has
    // removed that node.
    auto found = nodes_.find(id);
    return found == nodes_.end() ? nullptr : &found->second;
}

// An unknown parent is not an error: its id is stored, but no child list gains the node.
// Applications are created that way, with a parent of 0.
std::uint64_t World::newNodeLocked(NodeKind kind, std::int32_t pid, std::uint64_t parent,
                                   std::string role) {
    const std::uint64_t id = nextId_++;
    Node& node = nodes_[id];
    node.id = id;
    node.kind = kind;
    node.pid = pid;
    node.parent = parent;
    node.role = std::move(role);
    if (Node* up = nodeLocked(parent)) {
        up->children.push_back(id);
    }
    return id;
}

// Removes a node with everything below it, children first, and then takes it out of its parent's
// list. An id without a node is ignored.
void World::removeNodeLocked(std::uint64_t id) {
    Node* node = nodeLocked(id);
    if (!node) {
        return;
    }
    // A copy is needed because each child erases itself from this node's list as it is removed,
    // which would upset a loop over the original.
    const auto children = node->children;
    for (std::uint64_t child : children) {
        removeNodeLocked(child);
    }
    if (Node* up = nodeLocked(node->parent)) {
        std::erase(up->children, id);
    }
    nodes_.erase(id);
}

// Builds the menu node and one node per entry, and calls itself for submenus, which hang below
// their entry.
std::uint64_t World::buildMenuLocked(std::int32_t pid, std::uint64_t parent,
                                     const std::vector<ScenarioMenuItem>& entries) {
    const std::uint64_t menu = newNodeLocked(NodeKind::menu, pid, parent, "AXMenu");
    for (const ScenarioMenuItem& entry : entries) {
        const std::uint64_t id = newNodeLocked(NodeKind::menuItem, pid, menu, "AXMenuItem");
        Node& node = nodes_[id];
        node.values["AXTitle"] = entry.separator ? std::string() : entry.title;
        node.values["AXEnabled"] = !entry.separator && entry.enabled;
        if (entry.mark) {
            node.values["AXMenuItemMarkChar"] = *entry.mark;
        }
        if (entry.separator) {
            // An index of -1 marks a separator. openPopupLocked() reads it to give separators a
            // smaller height.
            node.menuIndex = -1;
        }
        if (!entry.submenu.empty()) {
            buildMenuLocked(pid, id, entry.submenu);
        }
    }
    return menu;
}

std::uint64_t World::extrasMenuBarElement(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    Application* application = runningLocked(pid);
    // The result is 0 both for a process that is not running and for one that has no extras bar
    // yet.
    return application ? application->extrasBar : 0;
}

std::uint64_t World::elementOf(std::uint64_t statusItem) {
    std::lock_guard lock(mutex_);
    StatusItemState* item = itemLocked(statusItem);
    return item ? item->element : 0;
}

// The new element takes its process from the parent. Without such a parent nothing is created and
// 0 is returned.
std::uint64_t World::addElement(std::uint64_t parent, std::string role,
                                std::map<std::string, platform::AXValue, std::less<>> values) {
    std::lock_guard lock(mutex_);
    Node* up = nodeLocked(parent);
    if (!up) {
        return 0;
    }
    const std::uint64_t id = newNodeLocked(NodeKind::generic, up->pid, parent, std::move(role));
    nodes_[id].values = std::move(values);
    return id;
}

void World::removeElement(std::uint64_t element) {
    std::lock_guard lock(mutex_);
    removeNodeLocked(element);
}

void World::setAttributeError(std::uint64_t element, std::string attribute, AXError error) {
    std::lock_guard lock(mutex_);
    if (Node* node = nodeLocked(element)) {
        // Setting success lifts an error set earlier; other codes replace it.
        if (error == AXError::success) {
            node->failures.erase(attribute);
        } else {
            node->failures[attribute] = error;
        }
    }
}

// The reported value is kept apart from the node's real values, so passing no value drops the
// override and leaves the original untouched.
void World::setReportedValue(std::uint64_t element, std::string attribute,
                             std::optional<platform::AXValue> value) {
    std::lock_guard lock(mutex_);
    if (Node* node = nodeLocked(element)) {
        if (value) {
            node->reported[attribute] = std::move(*value);
        } else {
            node->reported.erase(attribute);
        }
    }
}

void World::setMultipleAttributesError(std::uint64_t element, AXError error) {
    std::lock_guard lock(mutex_);
    if (Node* node = nodeLocked(element)) {
        node->multipleFailure = error;
    }
}

// ---------------------------------------------------------------------------------------------
// Applications

World::Application* World::applicationLocked(std::int32_t pid) {
    // Terminated applications are found as well, because their records stay in the list. Callers
    // that need a live process use runningLocked().
    for (Application& application : applications_) {
        if (application.pid == pid) {
            return &application;
        }
    }
    return nullptr;
}

World::Application* World::runningLocked(std::int32_t pid) {
    Application* application = applicationLocked(pid);
    return application && !application->terminated ? application : nullptr;
}

// Copies the state as it is now. Whether the application is active is derived from frontmost_, so
// a caller that changes the front application must update frontmost_ before taking the snapshot.
platform::RunningApplication World::runningApplicationLocked(const Application& application) const {
    platform::RunningApplication result;
    result.processIdentifier = application.pid;
    result.bundleIdentifier = application.bundleIdentifier;
    result.localizedName = application.name;
    result.bundleURL = application.bundlePath;
    result.executableURL = application.executablePath;
    result.launchDate = application.launchDate;
    result.isHidden = application.hidden;
    result.isActive = application.pid == frontmost_;
    result.isTerminated = application.terminated;
    result.icon = platform::Image::applicationIcon(application.bundlePath);
    return result;
}

std::int32_t World::launch(const ScenarioApplication& application) {
    std::lock_guard lock(mutex_);
    // An identifier that has been used is refused with 0 even after its application ended, since
    // status items and lookups refer to applications by process identifier.
    if (application.processIdentifier && applicationLocked(*application.processIdentifier)) {
        return 0;
    }
    const std::int32_t pid = launchLocked(application, false);
    if (application.frontmost) {
        activateLocked(pid);
    }
    // Its extras join the bar at the left end when it is laid out next.
    return pid;
}

// Registers the application, builds its accessibility nodes and adds its extras, then announces
// the launch. It does not bring the application to the front; callers do that afterwards with
// activateLocked().
std::int32_t World::launchLocked(const ScenarioApplication& described, bool isThis) {
    Application application;
    if (described.processIdentifier) {
        application.pid = *described.processIdentifier;
    } else {
        // Skips identifiers that are in use, reserved by the scenario, this process's own or the
        // window server's. If nextPid_ is 500 and 500 and 501 are reserved, the application gets
        // 502 and the next search starts at 503.
        while (applicationLocked(nextPid_) || reservedPids_.contains(nextPid_) ||
               nextPid_ == options_.processIdentifier ||
               nextPid_ == windowServerProcessIdentifier) {
            ++nextPid_;
        }
        application.pid = nextPid_++;
    }
    application.sequence = nextSequence_++;
    application.bundleIdentifier = described.bundleIdentifier;
    application.name = described.name;
    const std::string displayName =
        described.name.value_or(described.bundleIdentifier.value_or("App"));
    const bool system =
        described.bundleIdentifier && described.bundleIdentifier->starts_with("com.apple.");
    // An application named "Clock" lands in /System/Library/CoreServices/Clock.app if its
    // identifier starts with "com.apple.", otherwise in /Applications/Clock.app.
    application.bundlePath =
        (system ? "/System/Library/CoreServices/" : "/Applications/") + displayName + ".app";
    application.executablePath = isThis && !options_.executablePath.empty()
                                     ? options_.executablePath
                                     : application.bundlePath + "/Contents/MacOS/" +
                                           described.executableName.value_or(displayName);
    application.launchDate = clock().now();
    application.hidden = described.hidden;
    application.refusesTermination = described.refusesTermination;
    application.isThis = isThis;
    application.responseDelay = described.responseDelay;
    application.silent = described.silent;
    application.menus = described.menus;
    // The first entry stands for the Apple menu, hence the empty text. This application gets no
    // default menus, so while it is in front they take up no room in the layout.
    if (application.menus.empty() && !isThis) {
        application.menus = {"", displayName, "File", "Edit", "View", "Window", "Help"};
    }

    const std::int32_t pid = application.pid;
    application.element = newNodeLocked(NodeKind::application, pid, 0, "AXApplication");
    nodes_[application.element].values["AXTitle"] = displayName;
    application.mainMenuBar =
        newNodeLocked(NodeKind::mainMenuBar, pid, application.element, "AXMenuBar");
    for (std::size_t i = 0; i < application.menus.size(); ++i) {
        const std::uint64_t id =
            newNodeLocked(NodeKind::mainMenuItem, pid, application.mainMenuBar, "AXMenuBarItem");
        nodes_[id].values["AXTitle"] = i == 0 ? std::string("Apple") : application.menus[i];
        nodes_[id].menuIndex = static_cast<int>(i);
    }
    // This application gets a bar even without extras, because addOwnStatusItemLocked() hangs its
    // items there later.
    if (!described.extras.empty() || isThis) {
        // The extras bar answers as the application's, but is not one of its children.
        application.extrasBar = nextId_++;
        Node& bar = nodes_[application.extrasBar];
        bar.id = application.extrasBar;
        bar.kind = NodeKind::extrasBar;
        bar.pid = pid;
        bar.parent = application.element;
        bar.role = "AXMenuBar";
    }
    // The local object is moved from here, so the code below uses the stored copy and the pid
    // saved earlier.
    applications_.push_back(std::move(application));
    Application& stored = applications_.back();
    for (std::size_t i = 0; i < described.extras.size(); ++i) {
        addExtraLocked(stored, described.extras[i], static_cast<int>(i));
    }
    // A launched application counts as the most recent one even if it is not activated, so it is
    // first in line when the front application quits or hides.
    activationOrder_.insert(activationOrder_.begin(), pid);
    notifyLocked(platform::WorkspaceNotification::didLaunchApplication, applications_.back());
    setNeedsLayoutLocked();
    return pid;
}

void World::terminateApplication(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    terminateLocked(pid);
}

// Ends an application in dependency order: its status items, windows and nodes go first, then
// another application comes to the front, and finally observers are told. The record itself stays,
// marked as terminated. A request to end this application is ignored.
void World::terminateLocked(std::int32_t pid) {
    Application* application = runningLocked(pid);
    if (!application || application->isThis) {
        return;
    }
    application->terminated = true;
    std::vector<std::uint64_t> items;
    for (const auto& [id, item] : statusItems_) {
        if (item.pid == pid && !item.removed) {
            items.push_back(id);
        }
    }
    for (std::uint64_t id : items) {
        removeStatusItemLocked(id);
    }
    // The numbers are collected first because closeWindowLocked() erases from windows_.
    std::vector<std::uint32_t> windows;
    for (const WindowState& window : windows_) {
        if (window.pid == pid) {
            windows.push_back(window.number);
        }
    }
    for (std::uint32_t number : windows) {
        closeWindowLocked(number);
    }
    // The extras bar names the application element as its parent but is not among its children, so
    // removing the element would leave the bar behind.
    removeNodeLocked(application->extrasBar);
    removeNodeLocked(application->element);
    std::erase(activationOrder_, pid);
    const Application snapshot = *application;
    if (frontmost_ == pid) {
        // Clearing frontmost_ first keeps activateLocked() from posting a deactivation for the
        // application that has just ended. The next one's activation is posted before the
        // termination.
        frontmost_ = 0;
        for (std::int32_t next : activationOrder_) {
            Application* candidate = runningLocked(next);
            if (candidate && !candidate->hidden && !candidate->isThis) {
                activateLocked(next);
                // The loop has to stop here: activateLocked() rewrites activationOrder_, which
                // invalidates the iteration.
                break;
            }
        }
    }
    notifyLocked(platform::WorkspaceNotification::didTerminateApplication, snapshot);
    setNeedsLayoutLocked();
}

void World::activateApplication(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    activateLocked(pid);
}

void World::activateLocked(std::int32_t pid) {
    Application* application = runningLocked(pid);
    if (!application) {
        return;
    }
    // A hidden application is shown again even if it is already in front, so this comes before the
    // early return.
    if (application->hidden) {
        application->hidden = false;
        notifyLocked(platform::WorkspaceNotification::didUnhideApplication, *application);
    }
    if (frontmost_ == pid) {
        return;
    }
    if (Application* previous = runningLocked(frontmost_)) {
        // Cleared before the notification, so that the snapshot of the previous application says
        // it is no longer active.
        frontmost_ = 0;
        notifyLocked(platform::WorkspaceNotification::didDeactivateApplication, *previous);
    }
    frontmost_ = pid;
    std::erase(activationOrder_, pid);
    activationOrder_.insert(activationOrder_.begin(), pid);
    notifyLocked(platform::WorkspaceNotification::didActivateApplication, *application);
    // The front application's menus limit the room for status items, so a switch can push items
    // off the display or bring them back.
    setNeedsLayoutLocked();
}

void World::hideApplication(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    Application* application = runningLocked(pid);
    if (!application || application->hidden) {
        return;
    }
    application->hidden = true;
    notifyLocked(platform::WorkspaceNotification::didHideApplication, *application);
    // Hiding the front application hands the front to the most recent visible one, leaving this
    // application out. If there is none, frontmost_ stays 0 and no menus limit the bar.
    if (frontmost_ == pid) {
        frontmost_ = 0;
        notifyLocked(platform::WorkspaceNotification::didDeactivateApplication, *application);
        for (std::int32_t next : activationOrder_) {
            Application* candidate = runningLocked(next);
            if (candidate && !candidate->hidden && !candidate->isThis) {
                activateLocked(next);
                break;
            }
        }
        setNeedsLayoutLocked();
    }
}

void World::unhideApplication(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    Application* application = runningLocked(pid);
    if (!application || !application->hidden) {
        return;
    }
    application->hidden = false;
    // Showing an application again does not activate it, so the menus stay as they are and no
    // layout is needed.
    notifyLocked(platform::WorkspaceNotification::didUnhideApplication, *application);
}

// The snapshot is taken now, so observers see the application as it was at the moment of the
// change even though they are called later.
void World::notifyLocked(platform::WorkspaceNotification notification,
                         const Application& application) {
    const platform::RunningApplication snapshot = runningApplicationLocked(application);
    for (const auto& [id, entry] : workspaceObservers_) {
        if (entry.notification != notification) {
            continue;
        }
        postLocked([this, id = id, snapshot] {
            platform::Workspace::Observer observer;
            {
                std::lock_guard lock(mutex_);
                // The observer is looked up again on delivery, so one that unsubscribed in the
                // meantime is not called. It is copied out and called without the mutex, which
                // lets it use the workspace or unsubscribe itself.
                auto found = workspaceObservers_.find(id);
                if (found == workspaceObservers_.end()) {
                    return;
                }
                observer = found->second.observer;
            }
            observer(snapshot);
        });
    }
}

void World::notifyScreensLocked() {
    // Works like notifyLocked(), but carries no data; observers have to read the screens again.
    for (const auto& [id, observer] : screenObservers_) {
        postLocked([this, id = id] {
            std::function<void()> callback;
            {
                std::lock_guard lock(mutex_);
                auto found = screenObservers_.find(id);
                if (found == screenObservers_.end()) {
                    return;
                }
                callback = found->second;
            }
            callback();
        });
    }
}

// ---------------------------------------------------------------------------------------------
// Status items

World::StatusItemState* World::itemLocked(std::uint64_t id) {
    auto found = statusItems_.find(id);
    // A removed item counts as absent here although its record is still in the map. Code that
    // walks statusItems_ directly has to test the removed flag itself.
    return found == statusItems_.end() || found->second.removed ? nullptr : &found->second;
}

// View and constraint identifiers come from the same counter as items and nodes, so they do not
// clash with one another. The window number comes from the counter that ordinary windows use.
World::StatusItemState& World::addStatusItemLocked(std::int32_t pid, bool own) {
    const std::uint64_t id = nextId_++;
    StatusItemState& item = statusItems_[id];
    item.id = id;
    item.sequence = nextSequence_++;
    item.pid = pid;
    item.own = own;
    item.contentView = nextId_++;
    item.superview = nextId_++;
    item.buttonView = nextId_++;
    item.paddingConstraint = nextId_++;
    item.heightConstraint = nextId_++;
    item.buttonConstraint = nextId_++;
    item.windowNumber = nextWindowNumber_++;
    return item;
}

std::uint64_t World::addOwnStatusItemLocked(double length) {
    Application* self = runningLocked(options_.processIdentifier);
    StatusItemState& item = addStatusItemLocked(options_.processIdentifier, true);
    item.owner = bundleIdentifier_;
    // The count goes up with every own item and is not lowered on removal, so a later item does
    // not take over the default name of an earlier one.
    item.uid = "Item-" + std::to_string(ownItemCount_++);
    item.length = length;
    // The length must be set before this line, because the padding depends on the resolved length.
    // A length of 0 with a position table gives a padding of 8.
    item.padding =
        usesPositionTable() && resolvedLengthLocked(item) < tinyLength ? placeholderPadding : 0;
    if (self) {
        item.element =
            newNodeLocked(NodeKind::statusItem, item.pid, self->extrasBar, "AXMenuBarItem");
        nodes_[item.element].statusItem = item.id;
    }
    setNeedsLayoutLocked();
    return item.id;
}

std::uint64_t World::addExtra(std::int32_t pid, const ScenarioExtra& extra) {
    std::lock_guard lock(mutex_);
    Application* application = runningLocked(pid);
    // This application's own items come from addOwnStatusItemLocked(), so a request for it is
    // refused with 0, as is one for a process that is not running.
    if (!application || application->isThis) {
        return 0;
    }
    if (!application->extrasBar) {
        application->extrasBar = nextId_++;
        Node& bar = nodes_[application->extrasBar];
        bar.id = application->extrasBar;
        bar.kind = NodeKind::extrasBar;
        bar.pid = pid;
        bar.parent = application->element;
        bar.role = "AXMenuBar";
    }
    int index = 0;
    for (const auto& [id, item] : statusItems_) {
        // Removed items are counted too, so default names are not reused: after two extras, one of
        // them removed, the next default is "Item-2".
        index += item.pid == pid ? 1 : 0;
    }
    return addExtraLocked(*application, extra, index);
}

std::uint64_t World::addExtraLocked(Application& application, const ScenarioExtra& extra,
                                    int index) {
    StatusItemState& item = addStatusItemLocked(application.pid, false);
    // The owner falls back from bundle identifier to name to process identifier. The uid below
    // prefers the autosave name, then the identifier, then a numbered default.
    item.owner = application.bundleIdentifier.value_or(
        application.name.value_or(std::to_string(application.pid)));
    item.uid =
        extra.autosaveName.value_or(extra.identifier.value_or("Item-" + std::to_string(index)));
    item.explicitKey = extra.key;
    item.length = extra.width;
    item.visible = extra.visible;
    item.fixed = extra.fixed;
    item.identifier = extra.identifier;
    item.title = extra.title;
    item.description = extra.description;
    item.help = extra.help;
    item.symbol = extra.symbol;
    item.popup = extra.popup;
    item.pressResult = extra.pressResult;

    std::uint64_t parent = application.extrasBar;
    // Wraps the item in groups inside the extras bar. A nesting of 2 gives bar, group, group,
    // item, and each group carries the item's id.
    for (int level = 0; level < extra.nesting; ++level) {
        parent = newNodeLocked(NodeKind::group, application.pid, parent, "AXGroup");
        nodes_[parent].statusItem = item.id;
    }
    item.element = newNodeLocked(NodeKind::statusItem, application.pid, parent, "AXMenuBarItem");
    Node& element = nodes_[item.element];
    element.statusItem = item.id;
    for (const auto& [attribute, error] : extra.failingAttributes) {
        element.failures[attribute] = error;
    }
    if (extra.innerRole) {
        const std::uint64_t inner =
            newNodeLocked(NodeKind::inner, application.pid, item.element, *extra.innerRole);
        // The inner node points back to its item. hitTestLocked() returns this node instead of the
        // item's own element when there is one.
        nodes_[inner].statusItem = item.id;
    }
    if (!extra.menu.empty()) {
        item.menu = buildMenuLocked(application.pid, item.element, extra.menu);
    }
    setNeedsLayoutLocked();
    return item.id;
}

void World::removeExtra(std::uint64_t statusItem) {
    std::lock_guard lock(mutex_);
    StatusItemState* item = itemLocked(statusItem);
    // This application's items are left alone here, since their SimStatusItem object is what
    // removes them.
    if (item && !item->own) {
        removeStatusItemLocked(statusItem);
    }
}

// Closes the process's popups, removes the item's nodes and marks the record as removed. The
// record is kept, so its last length and name can still be read.
void World::removeStatusItemLocked(std::uint64_t id) {
    StatusItemState* item = itemLocked(id);
    if (!item) {
        return;
    }
    closePopupsLocked(item->pid);
    // Remove the wrapping groups too.
    std::uint64_t top = item->element;
    // Climbs while the parent is a group and stops below the extras bar. With bar, group, group,
    // item the outer group is removed, and the rest goes with it.
    while (Node* node = nodeLocked(top)) {
        Node* up = nodeLocked(node->parent);
        if (!up || up->kind != NodeKind::group) {
            break;
        }
        top = up->id;
    }
    removeNodeLocked(top);
    item->removed = true;
    // The button belongs to the SimStatusItem object, which may be destroyed right after this. An
    // action already posted finds no item and does nothing.
    item->button = nullptr;
    item->action = nullptr;
    item->frame.reset();
    item->onScreen = false;
    setNeedsLayoutLocked();
}

void World::setExtraWidth(std::uint64_t statusItem, double width) {
    std::lock_guard lock(mutex_);
    if (StatusItemState* item = itemLocked(statusItem); item && !item->own) {
        // A negative width is raised to 0, because negative lengths have a meaning of their own:
        // they size the item to its content or make it square.
        setLengthLocked(*item, std::max(0.0, width));
    }
}

void World::setExtraTitle(std::uint64_t statusItem, std::optional<std::string> title) {
    std::lock_guard lock(mutex_);
    if (StatusItemState* item = itemLocked(statusItem); item && !item->own) {
        item->title = std::move(title);
    }
}

double World::resolvedLengthLocked(const StatusItemState& item) const {
    // The square constant is matched first; other negative lengths mean as wide as the content.
    // Without an image that gives 8, with a 10-wide image 16 + 8 = 24, and with a 22-wide one 30.
    if (item.length == platform::squareStatusItemLength) {
        return thickness_;
    }
    if (item.length < 0) {
        // As wide as the content: the image with a margin on each side.
        const double image = item.image ? std::max(item.image->size().width, 16.0) : 0;
        return image + 8;
    }
    return item.length;
}

double World::windowWidthLocked(const StatusItemState& item) const {
    // The padding can be set to any value through the window's constraint, so the sum is kept from
    // going below 0.
    return std::max(0.0, resolvedLengthLocked(item) + item.padding);
}

void World::setLengthLocked(StatusItemState& item, double length) {
    const double before = resolvedLengthLocked(item);
    const double previous = item.length;
    item.length = length;
    // The stored length is compared, not the resolved one, so setting the same value again costs
    // no layout.
    if (previous == length) {
        return;
    }
    const double after = resolvedLengthLocked(item);
    // Replaces a padding that was set through the window's constraint, but just when the resolved
    // width changes. With a position table, going from 20 to 2 sets it to 8 and makes the window
    // 10 wide; going back to 20 sets it to 0.
    if (item.own && before != after) {
        // The system fits the window around the new length, padding a tiny one.
        item.padding = usesPositionTable() && after < tinyLength ? placeholderPadding : 0;
    }
    setNeedsLayoutLocked();
}

// ---------------------------------------------------------------------------------------------
// Layout

double World::stripHeightLocked(std::size_t screen) const {
    const ScenarioScreen& described = screens_.at(screen);
    // A height given for the display wins. Otherwise a display with a camera housing gets at least
    // 32, so a thickness of 24 leaves 8 points to spare there.
    if (described.menuBarHeight) {
        return *described.menuBarHeight;
    }
    return described.cameraHousingWidth ? std::max(32.0, thickness_) : thickness_;
}

std::optional<Rect> World::housingLocked(std::size_t screen) const {
    const ScenarioScreen& described = screens_.at(screen);
    if (!described.cameraHousingWidth) {
        return std::nullopt;
    }
    const double width = *described.cameraHousingWidth;
    // The housing is centred at the top and as tall as the strip. On a display from 0 to 1512, a
    // width of 200 covers 656 to 856.
    return Rect(described.frame.midX() - width / 2, described.frame.minY(), width,
                stripHeightLocked(screen));
}

double World::menusWidthLocked(const Application& application) const {
    double width = 0;
    for (std::size_t i = 0; i < application.menus.size(); ++i) {
        // For example, the menus "", "Notes" and "File" take 36 + 51 + 44 = 131.
        width += menuTitleWidth(i, application.menus[i]);
    }
    return width;
}

// Lays the front application's menus out from the left edge of the given display. The result is
// empty when no application is in front or the index is out of range.
std::vector<std::pair<std::string, Rect>> World::menuTitleRectsLocked(std::size_t screen) const {
    std::vector<std::pair<std::string, Rect>> result;
    const Application* application = nullptr;
    for (const Application& candidate : applications_) {
        if (candidate.pid == frontmost_ && !candidate.terminated) {
            application = &candidate;
        }
    }
    if (!application || screen >= screens_.size()) {
        return result;
    }
    const Rect& frame = screens_[screen].frame;
    double x = frame.minX();
    for (std::size_t i = 0; i < application->menus.size(); ++i) {
        // The widths must be those menusWidthLocked() adds up, so that the last title ends where
        // the room for status items begins.
        const double width = menuTitleWidth(i, application->menus[i]);
        result.emplace_back(i == 0 ? std::string("Apple") : application->menus[i],
                            Rect(x, frame.minY(), width, stripHeightLocked(screen)));
        x += width;
    }
    return result;
}

void World::setNeedsLayoutLocked() {
    // Several changes in a row share one layout, since the flag stays set until layoutLocked()
    // clears it.
    if (layoutPending_) {
        return;
    }
    layoutPending_ = true;
    postLocked([this] {
        std::lock_guard lock(mutex_);
        // layoutIfNeeded() may have done the work before this post runs, so the flag is checked
        // again.
        if (layoutPending_) {
            layoutLocked();
        }
    });
}

// Runs a pending layout at once, for callers that need current frames without waiting for the
// loop.
void World::layoutIfNeeded() {
    std::lock_guard lock(mutex_);
    if (layoutPending_) {
        layoutLocked();
    }
}

// Returns a weight for each key in the preference file and adds the shown items the file lacks.
// The file is read again on every layout, so changes made to it from outside take effect with the
// next one.
std::map<std::string, double> World::readWeightsLocked(std::vector<StatusItemState*>& shown) {
    const auto file = positionFile();
    std::map<std::string, double> weights;
    PropertyList root;
    bool readable = true;
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        try {
            root = PropertyList::readFile(file);
            const PropertyList* table = root.find(tablePreferenceKey);
            // A missing table is fine and simply means that no item has a weight yet. A root or
            // table of the wrong type makes the file count as damaged.
            if (!root.isDictionary() || (table && !table->isDictionary())) {
                readable = false;
            } else if (table) {
                for (const auto& [key, value] : table->dictionary()) {
                    // Entries that are not finite numbers are skipped; a NaN would leave the sort
                    // in layoutOrderLocked() without a valid ordering.
                    if (value.isNumber() && std::isfinite(value.numberValue())) {
                        weights[key] = value.numberValue();
                    }
                }
            }
        } catch (const PropertyListError&) {
            readable = false;
        }
    }
    if (!readable) {
        // A damaged file is left alone; the bar keeps the order it last read.
        return lastWeights_;
    }
    // Items the table does not know yet join at the left end.
    double top = 0;
    for (const auto& [key, weight] : weights) {
        top = std::max(top, weight);
    }
    bool added = false;
    for (StatusItemState* item : shown) {
        if (!weights.contains(item->key())) {
            // New weights are whole numbers above the largest known one: after 10.5 the first
            // newcomer gets 11 and the next 12. A larger weight lies further left.
            weights[item->key()] = std::floor(top) + 1;
            top = std::floor(top) + 1;
            added = true;
        }
    }
    if (added) {
        PropertyList::Dictionary table;
        if (const PropertyList* old = root.find(tablePreferenceKey)) {
            table = old->dictionary();
        }
        for (const auto& [key, weight] : weights) {
            // Entries already in the table are kept as they stand, including those that were
            // skipped above, and other preferences in the root survive as well.
            if (!table.contains(key)) {
                table[key] = PropertyList(weight);
            }
        }
        if (!root.isDictionary()) {
            root = PropertyList(PropertyList::Dictionary{});
        }
        root.dictionary()[std::string(tablePreferenceKey)] = PropertyList(std::move(table));
        try {
            std::filesystem::create_directories(file.parent_path(), error);
            root.writeFile(file, PropertyList::Format::binary);
        } catch (const PropertyListError&) {
            // The order still holds for this layout.
        }
    }
    // Kept as the order to fall back on if the file cannot be read at a later layout.
    lastWeights_ = weights;
    return weights;
}

// Returns the visible items from right to left, the order in which layoutLocked() hands out room.
// Hidden items take no part, but their place in the table or list is kept.
std::vector<World::StatusItemState*> World::layoutOrderLocked() {
    std::vector<StatusItemState*> shown;
    for (auto& [id, item] : statusItems_) {
        if (!item.removed && item.visible) {
            shown.push_back(&item);
        }
    }
    // Right to left.
    if (usesPositionTable()) {
        const auto weights = readWeightsLocked(shown);
        std::stable_sort(shown.begin(), shown.end(),
                         [&](const StatusItemState* a, const StatusItemState* b) {
                             const auto wa = weights.find(a->key());
                             const auto wb = weights.find(b->key());
                             // A weight can be missing when the file was damaged and the older
                             // weights were used. Such items sort after the known ones, which puts
                             // them at the left end.
                             if (wa == weights.end() || wb == weights.end()) {
                                 return wa != weights.end() && wb == weights.end();
                             }
                             return wa->second < wb->second;
                         });
    } else {
        for (StatusItemState* item : shown) {
            if (std::find(keptOrder_.begin(), keptOrder_.end(), item->key()) == keptOrder_.end()) {
                // A key not seen before joins at the left end and stays in the list from then on.
                keptOrder_.insert(keptOrder_.begin(), item->key());
            }
        }
        auto index = [&](const StatusItemState* item) {
            return std::find(keptOrder_.begin(), keptOrder_.end(), item->key()) -
                   keptOrder_.begin();
        };
        std::stable_sort(shown.begin(), shown.end(),
                         [&](const StatusItemState* a, const StatusItemState* b) {
                             // keptOrder_ runs left to right, so the larger index comes first
                             // here.
                             return index(a) > index(b);
                         });
    }
    return shown;
}

// Places items from the right edge towards the menus or the camera housing. Frames are cleared
// first, so hidden items and a desktop without displays end up with none.
void World::layoutLocked() {
    layoutPending_ = false;
    for (auto& [id, item] : statusItems_) {
        item.frame.reset();
        item.onScreen = false;
    }
    // The order is worked out before the check for displays, so new items get their weight or
    // place even when there is nothing to draw on.
    auto order = layoutOrderLocked();
    if (screens_.empty()) {
        return;
    }
    const std::size_t screen = static_cast<std::size_t>(
        std::clamp(menuBarScreen_, 0, static_cast<int>(screens_.size()) - 1));
    const Rect& frame = screens_[screen].frame;
    const double strip = stripHeightLocked(screen);
    // Centres the items in a strip taller than they are: 24 points in a strip of 32 start 4 points
    // down.
    const double top = frame.minY() + std::max(0.0, (strip - thickness_) / 2);
    double limit = frame.minX();
    if (auto housing = housingLocked(screen)) {
        // With a housing the items must stay right of it, whatever the menus need. Without one the
        // limit is the end of the front application's menus, or the display's left edge if no
        // application is in front.
        limit = housing->maxX();
    } else if (const Application* front = runningLocked(frontmost_)) {
        limit = frame.minX() + menusWidthLocked(*front);
    }
    double x = frame.maxX();
    double offX = frame.minX();
    bool overflow = false;
    for (StatusItemState* item : order) {
        const double width = windowWidthLocked(*item);
        // Once one item does not fit, the rest go off the display too, even narrower ones. With a
        // right edge of 1000, a limit of 900 and widths 60, 50 and 30, the first starts at 940;
        // the second would start at 890, so it goes to -50 and the third to -80.
        if (!overflow && x - width >= limit) {
            item->frame = Rect(x - width, top, width, thickness_);
            item->onScreen = true;
            x -= width;
        } else {
            // Off the display, left of it, in the same order.
            overflow = true;
            item->frame = Rect(offX - width, top, width, thickness_);
            offX -= width;
        }
    }
}

std::optional<int> World::screenContainingLocked(Point point) const {
    for (std::size_t i = 0; i < screens_.size(); ++i) {
        // If displays overlap, the first one listed wins.
        if (screens_[i].frame.contains(point)) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

// Picks a readable name. Own items use the symbol name of their image or else the uid; others take
// the first of title, description, symbol, identifier and owner, where a blank title or
// description is passed over.
std::string World::labelLocked(const StatusItemState& item) const {
    if (item.own) {
        if (item.image && item.image->kind() == platform::Image::Kind::symbol) {
            return item.image->name();
        }
        return item.uid;
    }
    if (!isBlank(item.title)) {
        return *item.title;
    }
    if (!isBlank(item.description)) {
        return *item.description;
    }
    if (item.symbol) {
        return *item.symbol;
    }
    if (item.identifier) {
        return *item.identifier;
    }
    return item.owner;
}

PlacedItem World::placedLocked(const StatusItemState& item) const {
    PlacedItem placed;
    placed.id = item.id;
    placed.processIdentifier = item.pid;
    for (const Application& application : applications_) {
        // Terminated applications are searched too, so an owner's name can still be found after it
        // quit.
        if (application.pid == item.pid) {
            placed.ownerName = application.name.value_or(application.bundleIdentifier.value_or(""));
        }
    }
    placed.key = item.key();
    placed.label = labelLocked(item);
    placed.frame = item.frame.value_or(Rect());
    placed.onScreen = item.onScreen;
    placed.own = item.own;
    if (item.frame) {
        // The centre decides the display, so an item pushed off to the left has no screen unless
        // another display lies there.
        placed.screen = screenContainingLocked(item.frame->center());
    }
    return placed;
}

// ---------------------------------------------------------------------------------------------
// Inspection

std::vector<PlacedItem> World::statusItems() {
    std::lock_guard lock(mutex_);
    std::vector<PlacedItem> result;
    for (const auto& [id, item] : statusItems_) {
        // Items pushed off the display are included, since they have a frame as well; sorting by x
        // puts them before the visible ones on the same display.
        if (!item.removed && item.visible && item.frame) {
            result.push_back(placedLocked(item));
        }
    }
    std::stable_sort(result.begin(), result.end(), [](const PlacedItem& a, const PlacedItem& b) {
        return a.frame.minX() < b.frame.minX();
    });
    return result;
}

std::optional<PlacedItem> World::statusItem(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    const StatusItemState* item = itemLocked(id);
    // A hidden item is still returned, with an empty frame and marked as not on screen.
    if (!item) {
        return std::nullopt;
    }
    return placedLocked(*item);
}

std::optional<PlacedItem> World::findItem(std::string_view name) {
    std::lock_guard lock(mutex_);
    for (const auto& [id, item] : statusItems_) {
        if (item.removed) {
            continue;
        }
        // Own items are found by uid, others by identifier or title, and the first match is
        // returned. Hidden items can be found too.
        if (item.own ? item.uid == name : (item.identifier == name || item.title == name)) {
            return placedLocked(item);
        }
    }
    return std::nullopt;
}

std::vector<MenuBarView> World::menuBars() {
    std::lock_guard lock(mutex_);
    std::vector<MenuBarView> result;
    for (std::size_t i = 0; i < screens_.size(); ++i) {
        MenuBarView view;
        view.screen = static_cast<int>(i);
        view.name = screens_[i].name;
        view.frame = screens_[i].frame;
        view.height = stripHeightLocked(i);
        view.cameraHousing = housingLocked(i);
        // The starting value holds when no application is in front; otherwise the loop leaves the
        // right edge of the last title here.
        view.menusEnd = view.frame.minX();
        for (const auto& [title, rect] : menuTitleRectsLocked(i)) {
            view.menus.push_back(title);
            view.menusEnd = rect.maxX();
        }
        // One display carries the status items. The others still show the menus but have empty
        // item lists.
        view.holdsStatusItems = static_cast<int>(i) == menuBarScreen_;
        if (view.holdsStatusItems) {
            for (const auto& [id, item] : statusItems_) {
                if (item.removed || !item.visible || !item.frame) {
                    continue;
                }
                (item.onScreen ? view.items : view.offScreen).push_back(placedLocked(item));
            }
            auto byX = [](const PlacedItem& a, const PlacedItem& b) {
                return a.frame.minX() < b.frame.minX();
            };
            std::stable_sort(view.items.begin(), view.items.end(), byX);
            std::stable_sort(view.offScreen.begin(), view.offScreen.end(), byX);
        }
        result.push_back(std::move(view));
    }
    return result;
}

Point World::pointer() {
    std::lock_guard lock(mutex_);
    return pointer_;
}

std::vector<std::string> World::chosenMenuItems() {
    std::lock_guard lock(mutex_);
    return chosenMenuItems_;
}

std::vector<std::string> World::openedURLs() {
    std::lock_guard lock(mutex_);
    return openedURLs_;
}

int World::accessPromptCount() {
    std::lock_guard lock(mutex_);
    return promptCount_;
}

int World::postEventAccessRequestCount() {
    std::lock_guard lock(mutex_);
    return requestCount_;
}

std::vector<platform::WindowInfo> World::popups() {
    std::lock_guard lock(mutex_);
    std::vector<platform::WindowInfo> result;
    for (const WindowState* window : windowsFrontToBackLocked()) {
        // Windows that belong to a status item are popups. They are listed front to back and
        // without an owner name.
        if (window->popupOf) {
            result.push_back(
                {window->number, window->pid, std::nullopt, window->layer, window->bounds, true});
        }
    }
    return result;
}

std::vector<std::string> World::keptOrder() {
    std::lock_guard lock(mutex_);
    return keptOrder_;
}

// ---------------------------------------------------------------------------------------------
// Hit tests, windows and popups

std::vector<const World::WindowState*> World::windowsFrontToBackLocked() const {
    std::vector<const WindowState*> result;
    for (const WindowState& window : windows_) {
        result.push_back(&window);
    }
    std::stable_sort(result.begin(), result.end(), [](const WindowState* a, const WindowState* b) {
        // A higher layer is in front; within a layer the newer window is. The pointers lead into
        // windows_, so they must not be kept while windows are opened or closed.
        if (a->layer != b->layer) {
            return a->layer > b->layer;
        }
        return a->sequence > b->sequence;
    });
    return result;
}

HitTarget World::hitTest(Point point) {
    std::lock_guard lock(mutex_);
    return hitTestLocked(point);
}

HitTarget World::hitTestLocked(Point point) const {
    HitTarget target;
    for (const WindowState* window : windowsFrontToBackLocked()) {
        // Windows above the menu bar, popups among them, are tested before the strip because they
        // cover it. Windows on or below the bar's layer are tested last.
        if (window->layer > mainMenuWindowLayer && window->bounds.contains(point)) {
            return {HitTarget::Kind::window, window->pid, window->element, 0, window->number};
        }
    }
    const auto screen = screenContainingLocked(point);
    if (screen) {
        const std::size_t index = static_cast<std::size_t>(*screen);
        const Rect& frame = screens_[index].frame;
        const double strip = stripHeightLocked(index);
        if (point.y < frame.minY() + strip) {
            if (*screen == menuBarScreen_) {
                for (const auto& [id, item] : statusItems_) {
                    if (item.removed || !item.visible || !item.onScreen || !item.frame) {
                        continue;
                    }
                    // The whole height of the strip belongs to the item.
                    if (point.x >= item.frame->minX() && point.x < item.frame->maxX()) {
                        const Node* node =
                            nodes_.contains(item.element) ? &nodes_.at(item.element) : nullptr;
                        if (node) {
                            for (std::uint64_t child : node->children) {
                                if (nodes_.at(child).kind == NodeKind::inner) {
                                    return {HitTarget::Kind::innerElement, item.pid, child, id, 0};
                                }
                            }
                        }
                        return {HitTarget::Kind::statusItem, item.pid, item.element, id, 0};
                    }
                }
            }
            const Application* front = nullptr;
            for (const Application& application : applications_) {
                if (application.pid == frontmost_ && !application.terminated) {
                    front = &application;
                }
            }
            // Without a front application an uncovered point in the strip, away from status items,
            // hits nothing, and the windows below the bar are not tried.
            if (!front) {
                return target;
            }
            // A title can run under the housing. A point there counts as the bar itself, not as
            // that menu.
            if (!housingLocked(index) || !housingLocked(index)->contains(point)) {
                const auto titles = menuTitleRectsLocked(index);
                const Node& bar = nodes_.at(front->mainMenuBar);
                // Titles and child nodes are both built from the application's menu list, so equal
                // indices mean the same menu.
                for (std::size_t i = 0; i < titles.size() && i < bar.children.size(); ++i) {
                    if (titles[i].second.contains(point)) {
                        return {HitTarget::Kind::applicationMenu, front->pid, bar.children[i], 0,
                                0};
                    }
                }
            }
            return {HitTarget::Kind::menuBar, front->pid, front->mainMenuBar, 0, 0};
        }
    }
    for (const WindowState* window : windowsFrontToBackLocked()) {
        if (window->layer <= mainMenuWindowLayer && window->bounds.contains(point)) {
            return {HitTarget::Kind::window, window->pid, window->element, 0, window->number};
        }
    }
    return target;
}

// Returns the window number, or 0 if the process is not running. The window also gets a node below
// the application's element.
std::uint32_t World::addWindow(std::int32_t pid, std::int32_t layer, Rect bounds,
                               std::string title) {
    std::lock_guard lock(mutex_);
    Application* application = runningLocked(pid);
    if (!application) {
        return 0;
    }
    WindowState window;
    window.number = nextWindowNumber_++;
    window.pid = pid;
    window.layer = layer;
    window.bounds = bounds;
    window.title = title;
    window.sequence = nextSequence_++;
    window.element = newNodeLocked(NodeKind::window, pid, application->element, "AXWindow");
    nodes_[window.element].window = window.number;
    nodes_[window.element].values["AXTitle"] = title;
    windows_.push_back(window);
    return window.number;
}

void World::closeWindow(std::uint32_t number) {
    std::lock_guard lock(mutex_);
    closeWindowLocked(number);
}

void World::closeWindowLocked(std::uint32_t number) {
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
        if (it->number == number) {
            removeNodeLocked(it->element);
            windows_.erase(it);
            // The loop has to end here, because the erase invalidates its iterator. An unknown
            // number is ignored, which the timed close in openPopupLocked() depends on when the
            // popup has already gone.
            return;
        }
    }
}

void World::closePopups() {
    std::lock_guard lock(mutex_);
    closePopupsLocked();
}

void World::closePopupsLocked(std::optional<std::int32_t> pid) {
    // The numbers are gathered first, since closing a window erases it from the list being walked.
    // Without a process identifier the popups of all applications are closed.
    std::vector<std::uint32_t> numbers;
    for (const WindowState& window : windows_) {
        if (window.popupOf && (!pid || window.pid == *pid)) {
            numbers.push_back(window.number);
        }
    }
    for (std::uint32_t number : numbers) {
        closeWindowLocked(number);
    }
}

// Opens the item's popup or menu in place of those already open, just below the menu bar and
// aligned with the item's left edge.
void World::openPopupLocked(StatusItemState& item) {
    const Node* menu = nodeLocked(item.menu);
    if (!item.popup && !menu) {
        return;  // Pressing it opens nothing.
    }
    closePopupsLocked();
    double width = 220;
    double height = 10;
    if (item.popup) {
        width = item.popup->width;
        height = item.popup->height;
    } else {
        for (std::uint64_t child : menu->children) {
            // A menu's height is 10 plus 22 per entry and 11 per separator: three entries and one
            // separator give 10 + 66 + 11 = 87.
            height += nodes_.at(child).menuIndex == -1 ? 11 : 22;
        }
    }
    Rect bounds(item.frame ? item.frame->minX() : 0, 0, width, height);
    if (!screens_.empty()) {
        const std::size_t screen = static_cast<std::size_t>(menuBarScreen_);
        const Rect& frame = screens_[screen].frame;
        // Keeps the popup on the display: on one from 0 to 1440, a 220-wide menu of an item at
        // 1400 opens at 1220. The inner max covers a popup wider than the display, because clamp
        // needs its lower bound not to exceed the upper.
        bounds.x = std::clamp(bounds.x, frame.minX(), std::max(frame.minX(), frame.maxX() - width));
        bounds.y = frame.minY() + stripHeightLocked(screen);
    }
    Application* application = runningLocked(item.pid);
    if (!application) {
        return;
    }
    WindowState window;
    window.number = nextWindowNumber_++;
    window.pid = item.pid;
    window.layer = popupWindowLayer;
    window.bounds = bounds;
    window.popupOf = item.id;
    window.sequence = nextSequence_++;
    window.element = newNodeLocked(NodeKind::window, item.pid, application->element, "AXWindow");
    nodes_[window.element].window = window.number;
    windows_.push_back(window);
    if (item.popup && item.popup->closeAfter) {
        // The window is remembered by number, not by pointer, because it may be closed before the
        // delay is over.
        postDelayedLocked(seconds(*item.popup->closeAfter), [this, number = window.number] {
            std::lock_guard lock(mutex_);
            closeWindowLocked(number);
        });
    }
}

void World::pressStatusItemLocked(StatusItemState& item, bool viaAccessibility) {
    if (item.own) {
        // Mouse clicks on own items already send the action from handleEventLocked(), according to
        // the action mask. This path is for presses through accessibility, which carry no event.
        if (viaAccessibility) {
            sendActionLocked(item, std::nullopt);
        }
        return;
    }
    for (const WindowState& window : windows_) {
        // Pressing an item whose popup is open closes it instead of opening it again. The return
        // matters, since windows_ has just changed under the loop.
        if (window.popupOf == item.id) {
            closeWindowLocked(window.number);
            return;
        }
    }
    openPopupLocked(item);
}

void World::chooseMenuItemLocked(Node& node) {
    const auto* title = platform::valueAs<std::string>(node.values["AXTitle"]);
    std::string owner = std::to_string(node.pid);
    if (Application* application = runningLocked(node.pid)) {
        owner = application->name.value_or(application->bundleIdentifier.value_or(owner));
    }
    // Recorded in the form "Notes: Open", with the process identifier in place of a name if the
    // application has neither a name nor a bundle identifier.
    chosenMenuItems_.push_back(owner + ": " + (title ? *title : std::string()));
    closePopupsLocked(node.pid);
}

void World::sendActionLocked(const StatusItemState& item,
                             std::optional<platform::ApplicationEvent> event) {
    if (!item.action) {
        return;
    }
    postLocked([this, id = item.id, event] {
        platform::StatusBarButton::Action action;
        platform::StatusBarButton* button = nullptr;
        {
            std::lock_guard lock(mutex_);
            StatusItemState* current = itemLocked(id);
            // The item is looked up again by id, because it may have been removed or lost its
            // action between the press and this call.
            if (!current || !current->action || !current->button) {
                return;
            }
            action = current->action;
            button = current->button;
            // Set just before the action and cleared right after it, so
            // SimStatusBar::currentEvent() has a value while a click's action runs. For an
            // accessibility press it stays empty.
            currentEvent_ = event;
        }
        // Called without the mutex, because the button's methods take it themselves.
        action(*button);
        std::lock_guard lock(mutex_);
        currentEvent_.reset();
    });
}

// ---------------------------------------------------------------------------------------------
// Input

void World::handleEventLocked(const platform::Event& event, bool synthetic) {
    // Works one event through the desktop, then hands it to the taps. A press stores its target
    // and the matching release acts on it, so a click counts when both fall on the same item.
    // Buttons of synthetic events are tracked in postedButtons_, while mouseDown() and mouseUp()
    // track the user's in userButtons_.
    const EventType type = event.type;
    switch (type) {
        case EventType::mouseMoved:
        case EventType::leftMouseDragged:
        case EventType::rightMouseDragged:
            pointer_ = event.location;
            if (dragItem_ && type == EventType::leftMouseDragged) {
                // A command press without movement must not rearrange anything, so the release
                // checks this flag before it drops the item.
                dragMoved_ = true;
            }
            break;
        case EventType::leftMouseDown:
        case EventType::rightMouseDown: {
            pointer_ = event.location;
            const auto button = type == EventType::leftMouseDown ? platform::MouseButton::left
                                                                 : platform::MouseButton::right;
            if (synthetic) {
                postedButtons_ |= buttonBit(button);
            }
            // The hit test comes before popups are closed, so that a press inside a popup is
            // recognised and leaves it open.
            const HitTarget hit = hitTestLocked(event.location);
            pressClosedPopupOf_ = 0;
            bool insidePopup = false;
            for (const WindowState& window : windows_) {
                if (window.popupOf && window.number == hit.window) {
                    insidePopup = true;
                }
            }
            if (!insidePopup) {
                for (const WindowState& window : windows_) {
                    if (window.popupOf) {
                        // Remembers whose popup this press closes. Without it, clicking an item to
                        // close its popup would open it again on release.
                        pressClosedPopupOf_ = window.popupOf;
                    }
                }
                closePopupsLocked();
            }
            pressTarget_ = hit.statusItem;
            StatusItemState* item = itemLocked(pressTarget_);
            if (item && type == EventType::leftMouseDown &&
                (event.flags & platform::eventFlags::command) != 0) {
                // Dragging with command works where the order is kept as a list. With a position
                // table the command press does nothing more, and a fixed or off-screen item cannot
                // be picked up.
                if (!usesPositionTable() && item->onScreen && !item->fixed) {
                    dragItem_ = item->id;
                    dragMoved_ = false;
                }
            } else if (item && item->own && (item->actionMask & platform::eventMaskBit(type))) {
                sendActionLocked(*item, platform::ApplicationEvent{type, event.flags});
            }
            break;
        }
        case EventType::leftMouseUp:
        case EventType::rightMouseUp: {
            pointer_ = event.location;
            const auto button = type == EventType::leftMouseUp ? platform::MouseButton::left
                                                               : platform::MouseButton::right;
            if (synthetic) {
                postedButtons_ &= ~buttonBit(button);
            }
            if (type == EventType::leftMouseUp && dragItem_) {
                StatusItemState* dragged = itemLocked(dragItem_);
                if (dragged && dragMoved_) {
                    dropLocked(*dragged, event.location.x);
                }
                dragItem_ = 0;
                dragMoved_ = false;
                // A drag is not a click, so the target is cleared and the click handling below is
                // skipped. The break leaves just the switch, so the taps still receive the event.
                pressTarget_ = 0;
                break;
            }
            const HitTarget hit = hitTestLocked(event.location);
            StatusItemState* item = itemLocked(pressTarget_);
            // Releasing elsewhere or with command held cancels the click.
            if (item && hit.statusItem == item->id &&
                (event.flags & platform::eventFlags::command) == 0) {
                if (item->own) {
                    if (item->actionMask & platform::eventMaskBit(type)) {
                        sendActionLocked(*item, platform::ApplicationEvent{type, event.flags});
                    }
                } else if (pressClosedPopupOf_ != item->id) {
                    pressStatusItemLocked(*item, false);
                }
            }
            pressTarget_ = 0;
            pressClosedPopupOf_ = 0;
            break;
        }
        default:
            break;
    }
    // Taps are told after the world has changed, and about event types the switch ignores as well.
    deliverToTapsLocked(type, event);
}

void World::deliverToTapsLocked(EventType type, const platform::Event& event) {
    std::erase_if(taps_, [](const std::weak_ptr<TapState>& tap) { return tap.expired(); });
    const bool disabling =
        type == EventType::tapDisabledByTimeout || type == EventType::tapDisabledByUserInput;
    for (const auto& weak : taps_) {
        auto tap = weak.lock();
        if (!tap || !tap->valid || !tap->loop) {
            continue;
        }
        // Notices that a tap was disabled skip both the enabled check and the mask: disableTaps()
        // switches the taps off before it sends them.
        if (!disabling && (!tap->enabled || (tap->mask & platform::eventMaskBit(type)) == 0)) {
            continue;
        }
        tap->loop->post([this, alive = std::weak_ptr<int>(alive_), tap, type, event, disabling] {
            if (!alive.lock()) {
                return;
            }
            {
                std::lock_guard lock(mutex_);
                // The tap may have been switched off or invalidated since the event was posted, so
                // it is checked again. The callback then runs on the tap's own loop without the
                // mutex.
                if (!tap->valid || !tap->loop || (!disabling && !tap->enabled)) {
                    return;
                }
            }
            tap->callback(type, event);
        });
    }
}

// Moves the dragged item's key within keptOrder_ to where it was dropped. The place is judged
// against the neighbours' current frames, since the new layout has yet to run.
void World::dropLocked(StatusItemState& item, double x) {
    std::vector<const StatusItemState*> shown;
    for (const auto& [id, other] : statusItems_) {
        if (!other.removed && other.visible && other.onScreen && other.frame &&
            other.id != item.id) {
            shown.push_back(&other);
        }
    }
    std::stable_sort(shown.begin(), shown.end(), [](const auto* a, const auto* b) {
        return a->frame->minX() < b->frame->minX();
    });
    const std::string key = item.key();
    // The key is taken out first, so the positions below refer to the list without it.
    std::erase(keptOrder_, key);
    auto position = [&](const std::string& other) {
        return std::find(keptOrder_.begin(), keptOrder_.end(), other) - keptOrder_.begin();
    };
    std::ptrdiff_t insertAt = static_cast<std::ptrdiff_t>(keptOrder_.size());
    const StatusItemState* before = nullptr;
    for (const StatusItemState* other : shown) {
        // The first neighbour whose middle lies right of the drop point ends up right of the item.
        // With order A, B, C, dropping A between the middles of B and C leaves [B, C], finds C at
        // index 1 and gives [B, A, C].
        if (other->frame->midX() > x) {
            before = other;
            break;
        }
    }
    if (before) {
        insertAt = position(before->key());
    } else if (!shown.empty()) {
        // Dropped right of every middle, the item goes directly after the last visible neighbour.
        insertAt = position(shown.back()->key()) + 1;
    }
    // Nothing goes right of the fixed items at the right end.
    for (auto it = shown.rbegin(); it != shown.rend() && (*it)->fixed; ++it) {
        insertAt = std::min(insertAt, position((*it)->key()));
    }
    insertAt =
        std::clamp<std::ptrdiff_t>(insertAt, 0, static_cast<std::ptrdiff_t>(keptOrder_.size()));
    keptOrder_.insert(keptOrder_.begin() + insertAt, key);
    setNeedsLayoutLocked();
}

void World::movePointer(Point point) {
    // The held modifiers are sent along, as with real input. The event is marked as the user's, so
    // posted button state does not change.
    std::lock_guard lock(mutex_);
    handleEventLocked(
        makeEvent(EventType::mouseMoved, point, userModifiers_,
                  static_cast<std::uint64_t>(clock().now().time_since_epoch().count())),
        false);
}

void World::mouseDown(Point point, platform::EventFlags flags, platform::MouseButton button) {
    std::lock_guard lock(mutex_);
    // Modifiers passed in are added to those held through holdModifiers(). The button stays in
    // userButtons_ until mouseUp() or holdMouseButtons() changes it.
    userButtons_ |= buttonBit(button);
    platform::Event event;
    event.type = button == platform::MouseButton::right ? EventType::rightMouseDown
                                                        : EventType::leftMouseDown;
    event.location = point;
    event.flags = flags | userModifiers_;
    event.timestamp = static_cast<std::uint64_t>(clock().now().time_since_epoch().count());
    event.button = button;
    event.clickState = 1;
    handleEventLocked(event, false);
}

void World::mouseUp(Point point, platform::EventFlags flags, platform::MouseButton button) {
    std::lock_guard lock(mutex_);
    userButtons_ &= ~buttonBit(button);
    platform::Event event;
    event.type =
        button == platform::MouseButton::right ? EventType::rightMouseUp : EventType::leftMouseUp;
    event.location = point;
    event.flags = flags | userModifiers_;
    event.timestamp = static_cast<std::uint64_t>(clock().now().time_since_epoch().count());
    event.button = button;
    event.clickState = 1;
    handleEventLocked(event, false);
}

void World::click(Point point, platform::EventFlags flags, platform::MouseButton button) {
    // Press and release take the mutex separately, so another thread can get in between them.
    mouseDown(point, flags, button);
    mouseUp(point, flags, button);
}

void World::commandDrag(Point from, Point to) {
    mouseDown(from, platform::eventFlags::command);
    {
        std::lock_guard lock(mutex_);
        // The drag event sets dragMoved_, without which the release would leave the order as it
        // was. The block ends before mouseUp(), which takes the mutex itself.
        handleEventLocked(
            makeEvent(EventType::leftMouseDragged, to,
                      platform::eventFlags::command | userModifiers_,
                      static_cast<std::uint64_t>(clock().now().time_since_epoch().count())),
            false);
    }
    mouseUp(to, platform::eventFlags::command);
}

void World::holdModifiers(platform::EventFlags flags) {
    std::lock_guard lock(mutex_);
    // Replaces the held set rather than adding to it; passing 0 releases all modifiers.
    userModifiers_ = flags;
}

void World::holdMouseButtons(std::uint32_t buttons) {
    std::lock_guard lock(mutex_);
    // The bits are those of buttonBit(): 1 for left, 2 for right, 3 for both. No press or release
    // event is sent.
    userButtons_ = buttons;
}

void World::disableTaps(EventType reason) {
    std::lock_guard lock(mutex_);
    for (const auto& weak : taps_) {
        if (auto tap = weak.lock(); tap && tap->enabled) {
            // Switched off before the notice goes out, so events already posted to the tap are
            // dropped while the notice itself still arrives.
            tap->enabled = false;
        }
    }
    deliverToTapsLocked(
        reason, makeEvent(reason, pointer_, 0,
                          static_cast<std::uint64_t>(clock().now().time_since_epoch().count())));
}

// ---------------------------------------------------------------------------------------------
// Displays, faults and permissions

void World::setScreens(std::vector<ScenarioScreen> screens) {
    std::lock_guard lock(mutex_);
    screens_ = std::move(screens);
    // If the display that held the status items is gone, the first one takes over. An empty list
    // gives 0 too, and layoutLocked() then places nothing.
    if (menuBarScreen_ >= static_cast<int>(screens_.size())) {
        menuBarScreen_ = 0;
    }
    // Popups were placed for the old displays, so they are closed rather than moved.
    closePopupsLocked();
    setNeedsLayoutLocked();
    notifyScreensLocked();
}

void World::setMenuBarScreen(int index) {
    std::lock_guard lock(mutex_);
    // An index out of range or the current one is ignored. A real change moves the items and
    // closes popups, but screen observers are not told, since the displays stay the same.
    if (index >= 0 && index < static_cast<int>(screens_.size()) && index != menuBarScreen_) {
        menuBarScreen_ = index;
        closePopupsLocked();
        setNeedsLayoutLocked();
    }
}

void World::setResponseDelay(std::int32_t pid, double seconds) {
    std::lock_guard lock(mutex_);
    if (Application* application = runningLocked(pid)) {
        // A negative delay counts as none.
        application->responseDelay = std::max(0.0, seconds);
    }
}

void World::setSilent(std::int32_t pid, bool silent) {
    std::lock_guard lock(mutex_);
    if (Application* application = runningLocked(pid)) {
        application->silent = silent;
    }
}

void World::failNextHitTests(int count) {
    std::lock_guard lock(mutex_);
    // A new count replaces what was left of the previous one, and a negative count clears it.
    failingHitTests_ = std::max(0, count);
}

void World::setAccessibilityTrusted(bool trusted) {
    std::lock_guard lock(mutex_);
    // Changes just the flag; no event, layout or notification follows. The same goes for the
    // setters below.
    trusted_ = trusted;
}

void World::setPostEventAccess(bool allowed) {
    std::lock_guard lock(mutex_);
    postAccess_ = allowed;
}

void World::setTapCreationFails(bool fails) {
    std::lock_guard lock(mutex_);
    tapCreationFails_ = fails;
}

void World::setEventCreationFails(bool fails) {
    std::lock_guard lock(mutex_);
    eventCreationFails_ = fails;
}

}  // namespace quorvane::sim
