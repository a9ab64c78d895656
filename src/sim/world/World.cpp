/*
 * Builds the simulated desktop from a scenario and then serves as the one entrance to its parts
 * for inspection, user input, applications, windows, displays and injected faults. Most calls take
 * the world's lock through lock(), reach a part through the object it returns, and let go of the
 * lock when that object dies. Calls that can run application code leave the lock alone. Changes
 * that affect the menu bar's arrangement end by asking for a layout. Identifiers that match
 * nothing are mostly ignored or answered with zero or an empty optional.
 */
#include "sim/world/World.h"

#include <algorithm>

#include "sim/files/SystemPaths.h"

namespace quorvane::sim {

using platform::EventType;

// The parts are wired by reference to parts named before them, such as the menu bar to the
// displays and applications, and the screen map to the menu bar. Members are constructed in the
// order the class declares them, so that order has to respect these dependencies. options_ must
// come first: `options` is moved from, and the later initializers read the member.
World::World(RunLoop& loop, const Scenario& scenario, Options options)
    : options_(std::move(options)),
      version_(scenario.systemVersion),
      bundleIdentifier_(scenario.bundleIdentifier),
      applicationName_(scenario.applicationName),
      languages_(scenario.languages),
      scheduler_(loop, mutex_),
      records_(options_.applicationRecords),
      table_(menuBarPositionFile(options_.home)),
      keptOrderFile_(keptOrderFile(options_.home)),
      grants_(privacyGrantsFile(options_.home)),
      loginItems_(scenario.loginItem, LoginItemsFile(loginItemsFile(options_.home)),
                  bundleIdentifier_),
      permissions_{scenario.accessibilityTrusted, scenario.postEventAccess,
                   scenario.grantPostEventAccessOnRequest, 0, 0},
      displays_(scenario.screens, scenario.menuBarScreen, scenario.statusBarThickness, scheduler_),
      elements_(identifiers_),
      applications_(elements_, identifiers_, scheduler_,
                    {options_.processIdentifier, options_.executablePath}, records_),
      menuBar_({usesPositionTable() ? MenuBar::OrderSource::positionTable
                                    : MenuBar::OrderSource::keptOrder,
                scenario.weightOrder, scenario.bundleIdentifier},
               displays_, applications_, elements_, identifiers_, scheduler_, table_,
               keptOrderFile_),
      foreignWindows_(windowList_, displays_, applications_, menuBar_, elements_, identifiers_,
                      scheduler_),
      screenMap_(windowList_, displays_, applications_, menuBar_, elements_),
      taps_(scheduler_),
      input_(screenMap_, windowList_, foreignWindows_, menuBar_, taps_, scheduler_,
             {scenario.pointer, scenario.heldModifiers, scenario.heldMouseButtons}),
      children_(options_.processProgram, scheduler_),
      processes_(applications_, menuBar_, foreignWindows_, children_),
      settings_(scenario.settings, languages_,
                {elements_, applications_, processes_, foreignWindows_, windowList_, scheduler_}) {
    settings_.installFiles(systemRoot(options_.home));
    // What the user allowed on an earlier run stays allowed.
    for (const PrivacyService service : grants_.granted(bundleIdentifier_)) {
        // Kept grants only add: a permission the scenario switches off is on again if the grants
        // file lists it for this bundle identifier.
        turnOn(service);
    }
    // Set before the first launch below, so that no child process can end unheard.
    children_.onEnded([this](std::int32_t pid) { processes_.ended(pid); });
    auto held = lock();
    for (const ScenarioApplication& application : scenario.installed) {
        applications_.install(application);
    }
    launchScenarioApplications(scenario);
    settings_.launchUserInstance();
    // Positions and order are adopted after the launches and before the layout is requested, so
    // that layout already goes by them.
    menuBar_.adoptScenarioOrder(scenario.positions, scenario.order);
    menuBar_.setNeedsLayout();
}

World::~World() {
    // Its processes end with it (ChildProcesses), and so do their state files.
    auto held = lock();
    for (const ApplicationState& application : applications_.all()) {
        // Applications without a process, and those that have already terminated, are passed over.
        if (application.process && !application.terminated) {
            records_.remove(application.pid);
        }
    }
}

// Runs with the lock already held by the constructor. It checks all identifiers, then reserves
// them, then launches, so a bad scenario throws before any application has started.
void World::launchScenarioApplications(const Scenario& scenario) {
    for (std::size_t i = 0; i < scenario.applications.size(); ++i) {
        // An application without an identifier never matches. If this process is 500 and the third
        // application asks for 500, the error names scenario.applications[2].pid.
        if (scenario.applications[i].processIdentifier == options_.processIdentifier) {
            throw ScenarioError(
                "scenario.applications[" + std::to_string(i) + "].pid: process identifier " +
                std::to_string(options_.processIdentifier) + " is this application's");
        }
    }
    // Identifiers the scenario gives are kept free for their applications.
    for (const ScenarioApplication& application : scenario.applications) {
        // Needs its own pass: if the first application leaves its identifier open and the second
        // asks for 501, the first could otherwise be handed 501.
        if (application.processIdentifier) {
            applications_.reserve(*application.processIdentifier);
        }
    }
    std::optional<std::int32_t> frontmost;
    for (const ScenarioApplication& application : scenario.applications) {
        const std::int32_t pid = processes_.launch(application, ProcessRole::other);
        // The first application marked frontmost wins; later marks have no effect.
        if (application.frontmost && !frontmost) {
            frontmost = pid;
        }
    }
    ScenarioApplication self;
    self.processIdentifier = options_.processIdentifier;
    self.bundleIdentifier = bundleIdentifier_;
    self.name = applicationName_;
    processes_.launch(self, ProcessRole::thisApplication);
    // Without a frontmost one, the first application that is shown.
    if (!frontmost) {
        // This application is never picked here. If all the others are hidden, or there are none,
        // nothing is activated.
        for (const ApplicationState& application : applications_.all()) {
            if (!application.isThis() && !application.hidden) {
                frontmost = application.pid;
                break;
            }
        }
    }
    if (frontmost) {
        processes_.activate(*frontmost);
    }
}

// ---------------------------------------------------------------------------------------------
// Inspection

std::vector<PlacedItem> World::statusItems() {
    // The temporary from lock() lives until the end of the full expression, so the result is
    // complete before the lock is let go. The one-line calls below rely on the same rule.
    return lock().menuBar().placedItems();
}

std::optional<PlacedItem> World::statusItem(std::uint64_t id) {
    // Named, so that the lock spans both the lookup and the placing. The item pointer must not be
    // used once `world` is gone, which is why a PlacedItem is returned instead.
    auto world = lock();
    const StatusItemState* item = world.menuBar().item(id);
    return item ? std::optional(world.menuBar().placed(*item)) : std::nullopt;
}

std::optional<PlacedItem> World::findItem(std::string_view name) {
    return lock().menuBar().find(name);
}

std::vector<PlacedItem> World::findItems(std::string_view name) {
    return lock().menuBar().findAll(name);
}

std::vector<MenuBarView> World::menuBars() {
    return lock().menuBar().views();
}

HitTarget World::hitTest(Point point) {
    return lock().screenMap().hitTest(point);
}

Point World::pointer() {
    return lock().input().pointer();
}

std::vector<std::string> World::chosenMenuItems() {
    return lock().foreignWindows().chosenMenuItems();
}

std::vector<std::string> World::openedURLs() {
    return lock().applications().openedURLs();
}

int World::accessPromptCount() {
    return lock().permissions().accessibilityPrompts;
}

int World::postEventAccessRequestCount() {
    return lock().permissions().postEventAccessRequests;
}

std::vector<platform::WindowInfo> World::popups() {
    return lock().foreignWindows().popups();
}

std::vector<std::string> World::keptOrder() {
    return lock().menuBar().keptOrder();
}

void World::layoutIfNeeded() {
    // Layouts otherwise wait for the main loop; this brings a pending one forward, so the caller
    // can read current positions straight after.
    lock().menuBar().layoutIfNeeded();
}

// ---------------------------------------------------------------------------------------------
// Input

void World::movePointer(Point point) {
    lock().input().userMove(point);
}

void World::mouseDown(Point point, platform::EventFlags flags, platform::MouseButton button) {
    lock().input().userPress(point, flags, button);
}

void World::mouseUp(Point point, platform::EventFlags flags, platform::MouseButton button) {
    lock().input().userRelease(point, flags, button);
}

void World::click(Point point, platform::EventFlags flags, platform::MouseButton button) {
    // No lock is taken here, since mouseDown and mouseUp each take it and a std::mutex cannot be
    // locked twice by one thread. Other threads may therefore get in between the press and the
    // release.
    mouseDown(point, flags, button);
    mouseUp(point, flags, button);
}

void World::mouseDragged(Point point, platform::EventFlags flags, platform::MouseButton button) {
    lock().input().userDrag(point, flags, button);
}

void World::typeKey(const KeyStroke& key, platform::EventFlags flags) {
    // One lock for both strokes, so no input from another thread falls between key down and key
    // up.
    auto world = lock();
    world.input().userKey(EventType::keyDown, key, flags);
    world.input().userKey(EventType::keyUp, key, flags);
}

void World::scrollWheel(ScrollDelta delta) {
    lock().input().userScroll(delta);
}

void World::commandDrag(Point from, Point to) {
    auto world = lock();
    // Command is passed with all three events. There are no points in between: the pointer goes
    // from `from` to `to` in one drag event.
    world.input().userPress(from, platform::eventFlags::command, platform::MouseButton::left);
    world.input().userDrag(to, platform::eventFlags::command);
    world.input().userRelease(to, platform::eventFlags::command, platform::MouseButton::left);
}

void World::holdModifiers(platform::EventFlags flags) {
    lock().input().holdModifiers(flags);
}

void World::holdMouseButtons(std::uint32_t buttons) {
    lock().input().holdButtons(buttons);
}

void World::disableTaps(EventType reason) {
    auto world = lock();
    platform::Event event;
    // The reason doubles as the event's type, so the taps are told why they were disabled by an
    // event that carries the current pointer position and time.
    event.type = reason;
    event.location = world.input().pointer();
    event.timestamp = scheduler_.timestamp();
    world.taps().disableAll(reason, event);
}

void World::attachApplication(ApplicationPort* port) {
    lock().input().attach(port);
}

void World::performStatusItemAction(std::uint64_t statusItem,
                                    std::optional<platform::ApplicationEvent> event) {
    // Called without taking the lock: a button action runs application code, which may call back
    // into the world and would then wait forever for a lock its own thread holds.
    menuBar_.performAction(statusItem, std::move(event));
}

// ---------------------------------------------------------------------------------------------
// Applications and their extras

std::int32_t World::launch(const ScenarioApplication& application) {
    return lock().processes().start(application);
}

void World::setOwnMenus(const std::vector<std::string>& titles) {
    std::vector<std::string> menus;
    // An empty list means no main menu and leaves `menus` empty; the check also keeps begin() + 1
    // within range.
    if (!titles.empty()) {
        // The application's name replaces the first title, after an empty leading entry: {"Main",
        // "File", "Edit"} becomes {"", applicationName_, "File", "Edit"}.
        menus = {"", applicationName_};
        menus.insert(menus.end(), titles.begin() + 1, titles.end());
    }
    auto held = lock();
    // Once this application is no longer running there is no state to change, and the call does
    // nothing.
    if (ApplicationState* self = applications_.running(options_.processIdentifier)) {
        applications_.setMenus(*self, std::move(menus));
        // Its status items make room for its menus, or take the room back.
        menuBar_.setNeedsLayout();
    }
}

void World::setOpenOwnMenu(std::optional<int> menu) {
    lock().menuBar().setOpenOwnMenu(menu);
}

void World::terminateApplication(std::int32_t pid) {
    lock().processes().terminate(pid, ProcessManager::Termination::forced);
}

void World::deliverPendingNotifications() {
    // Takes no lock here, as with performStatusItemAction, because the observers it reaches may
    // call back into the world.
    applications_.deliverPending();
}

void World::hideApplication(std::int32_t pid) {
    lock().processes().hide(pid);
}

void World::unhideApplication(std::int32_t pid) {
    lock().processes().unhide(pid);
}

void World::activateApplication(std::int32_t pid) {
    lock().processes().activate(pid);
}

std::vector<std::int32_t> World::settingsInstances() {
    return lock().settings().instances();
}

std::optional<bool> World::switchAllowed(std::string_view label) {
    return lock().settings().allowed(label);
}

void World::setSwitchAllowed(std::string_view label, bool allowed) {
    lock().settings().setAllowed(label, allowed);
}

int World::switchPresses(std::string_view label) {
    return lock().settings().presses(label);
}

platform::LoginItemStatus World::loginItemStatus() {
    return lock().loginItems().status();
}

void World::registerLoginItem() {
    lock().loginItems().registerItem();
}

void World::unregisterLoginItem() {
    lock().loginItems().unregisterItem();
}

bool World::approveLoginItem() {
    return lock().loginItems().approve();
}

void World::openLoginItemsSettings() {
    lock().settings().openLoginItems();
}

int World::loginItemsOpenings() {
    return lock().settings().loginItemsOpenings();
}

std::uint64_t World::addExtra(std::int32_t pid, const ScenarioExtra& extra) {
    auto world = lock();
    ApplicationState* application = world.applications().running(pid);
    // Extras can be added only to other applications that are running. The 0 returned otherwise
    // cannot be mistaken for a status item, as Identifiers starts its sequence at 100.
    if (!application || application->isThis()) {
        return 0;
    }
    return world.menuBar().addExtra(*application, extra);
}

void World::removeExtra(std::uint64_t statusItem) {
    auto world = lock();
    const StatusItemState* item = world.menuBar().item(statusItem);
    // This application's own items are left alone; its own code creates and removes those.
    if (item && !item->own) {
        world.foreignWindows().removeStatusItem(statusItem);
    }
}

void World::setExtraWidth(std::uint64_t statusItem, double width) {
    auto world = lock();
    if (StatusItemState* item = world.menuBar().item(statusItem); item && !item->own) {
        // A negative width counts as 0, so -5 gives an item of no width. The menu bar makes the
        // change, so it can react to the new length.
        world.menuBar().setLength(*item, std::max(0.0, width));
    }
}

void World::setExtraTitle(std::uint64_t statusItem, std::optional<std::string> title) {
    auto world = lock();
    if (StatusItemState* item = world.menuBar().item(statusItem); item && !item->own) {
        // nullopt takes the title away. The item's width is left as it was; setExtraWidth changes
        // that separately.
        item->title = std::move(title);
    }
}

// ---------------------------------------------------------------------------------------------
// Windows and displays

std::uint32_t World::addWindow(std::int32_t pid, platform::WindowLevel level, Rect bounds,
                               std::string title) {
    return lock().foreignWindows().addWindow(pid, level, bounds, std::move(title));
}

void World::closeWindow(std::uint32_t number) {
    lock().foreignWindows().close(number);
}

void World::closePopups() {
    lock().foreignWindows().closeAllPopups();
}

void World::setScreens(std::vector<ScenarioScreen> screens) {
    // One lock covers all the steps, so no other thread finds the new displays together with
    // popups placed on the old ones.
    auto world = lock();
    world.displays().replace(std::move(screens));
    world.foreignWindows().closeAllPopups();
    world.menuBar().setNeedsLayout();
    // After the layout, so that observers find the bar laid out on the new displays.
    world.displays().announceChange();
}

void World::setMenuBarScreen(int index) {
    auto world = lock();
    // The sign is tested before the cast, which would turn -1 into a huge index. When the bar does
    // not move, the popups stay open and no layout is requested.
    if (index >= 0 && world.displays().setMenuBarScreen(static_cast<std::size_t>(index))) {
        world.foreignWindows().closeAllPopups();
        world.menuBar().setNeedsLayout();
    }
}

// ---------------------------------------------------------------------------------------------
// Faults and permissions

void World::setResponseDelay(std::int32_t pid, double seconds) {
    auto world = lock();
    if (ApplicationState* application = world.applications().running(pid)) {
        // Kept between 0 and the scenario's own limit, so a test cannot set a longer delay than a
        // scenario file could: -1 becomes 0.
        application->responseDelay = std::clamp(seconds, 0.0, ScenarioLimits::duration);
    }
}

void World::setElementResponseDelay(std::uint64_t element, double seconds) {
    auto world = lock();
    // Delays just this one element, where setResponseDelay sets the delay of the whole
    // application.
    if (Element* node = world.elements().find(element)) {
        node->responseDelay = std::clamp(seconds, 0.0, ScenarioLimits::duration);
    }
}

void World::setSilent(std::int32_t pid, bool silent) {
    auto world = lock();
    if (ApplicationState* application = world.applications().running(pid)) {
        application->silent = silent;
    }
}

void World::setAttributeError(std::uint64_t element, std::string attribute,
                              platform::AXError error) {
    auto world = lock();
    if (Element* node = world.elements().find(element)) {
        // Success is no failure to report, so it removes the entry set earlier and the attribute
        // is no longer made to fail.
        if (error == platform::AXError::success) {
            node->failures.erase(attribute);
        } else {
            node->failures[attribute] = error;
        }
    }
}

void World::setReportedValue(std::uint64_t element, std::string attribute,
                             std::optional<platform::AXValue> value) {
    auto world = lock();
    if (Element* node = world.elements().find(element)) {
        // The override is stored beside the element's own `values`, so taking it away with nullopt
        // loses nothing of the real value.
        if (value) {
            node->reported[attribute] = std::move(*value);
        } else {
            node->reported.erase(attribute);
        }
    }
}

void World::setMultipleAttributesError(std::uint64_t element, platform::AXError error) {
    auto world = lock();
    if (Element* node = world.elements().find(element)) {
        // There is a single error per element here, not one per attribute, so passing success
        // simply overwrites the last one.
        node->multipleFailure = error;
    }
}

void World::setActionNamesError(std::uint64_t element, platform::AXError error) {
    auto world = lock();
    if (Element* node = world.elements().find(element)) {
        node->actionNamesFailure = error;
    }
}

void World::failNextHitTests(int count) {
    // Sets the count and does not add to it: 3 followed by 1 leaves one failing hit test. Negative
    // counts become 0.
    lock().faults().failingHitTests = std::max(0, count);
}

void World::setAccessibilityTrusted(bool trusted) {
    // Changes this world only. Nothing is written to the grants file, so a later world does not
    // see it.
    lock().permissions().accessibilityTrusted = trusted;
}

void World::setPostEventAccess(bool allowed) {
    lock().permissions().postEventAccess = allowed;
}

void World::grant(PrivacyService service) {
    auto held = lock();
    // Recorded on disk as well as switched on, so the next world made with the same home and
    // bundle identifier starts with the permission.
    grants_.grant(service, bundleIdentifier_);
    turnOn(service);
}

// Takes no lock, because grant() calls it with the lock held; the constructor calls it before its
// own lock. It goes to permissions_ directly for that reason, and it never switches anything off.
void World::turnOn(PrivacyService service) {
    switch (service) {
        case PrivacyService::accessibility:
            permissions_.accessibilityTrusted = true;
            return;
        case PrivacyService::postEvent:
            permissions_.postEventAccess = true;
            return;
    }
}

void World::setTapCreationFails(bool fails) {
    lock().faults().tapCreationFails = fails;
}

void World::setEventCreationFails(bool fails) {
    lock().faults().eventCreationFails = fails;
}

void World::setPositionTableIgnored(bool ignored) {
    auto locked = lock();
    locked.menuBar().setIgnoresPositionTable(ignored);
    // The items stay where they were until a layout runs, so a change of the source of their order
    // has to ask for one.
    locked.menuBar().setNeedsLayout();
}

// ---------------------------------------------------------------------------------------------
// Elements

std::uint64_t World::extrasMenuBarElement(std::int32_t pid) {
    auto world = lock();
    const ApplicationState* application = world.applications().running(pid);
    // 0 stands for an application that is not running.
    return application ? application->extrasBar : 0;
}

std::uint64_t World::elementOf(std::uint64_t statusItem) {
    auto world = lock();
    const StatusItemState* item = world.menuBar().item(statusItem);
    // A status item and its accessibility element have separate identifiers; this leads from the
    // first to the second, or to 0 for an unknown item.
    return item ? item->element : 0;
}

std::uint64_t World::addElement(std::uint64_t parent, std::string role,
                                std::map<std::string, platform::AXValue, std::less<>> values) {
    auto world = lock();
    const Element* up = world.elements().find(parent);
    // An element needs an existing parent, from which it takes its process identifier, so a root
    // cannot be made this way.
    if (!up) {
        return 0;
    }
    Element& element = world.elements().add(ElementKind::generic, up->pid, parent, std::move(role));
    // The values are filled in after the element has joined the tree, but under the same lock, so
    // no reader finds it without them.
    element.values = std::move(values);
    return element.id;
}

void World::removeElement(std::uint64_t element) {
    lock().elements().remove(element);
}

}  // namespace quorvane::sim
