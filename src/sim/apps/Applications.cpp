/*
 * Keeps the simulated system's applications, decides which one is frontmost, and tells observers
 * and outside processes about changes. Both add overloads fill in what differs and meet in store,
 * which builds the accessibility elements and appends the application. activate, hide and unhide
 * change the state first and then call announce, which counts the event, rewrites the state files
 * and queues a snapshot for each matching observer. Delivery happens later through the scheduler
 * or deliverPending, with the lock released around the observer's call. Ended applications stay in
 * the list marked terminated, so lookups must choose between find and running.
 */
#include "sim/apps/Applications.h"

#include <algorithm>

#include "sim/apps/ProcessIdentifiers.h"

namespace quorvane::sim {

using platform::WorkspaceNotification;

Applications::Applications(ElementTree& elements, Identifiers& identifiers, Scheduler& scheduler,
                           ThisProcess self, const ApplicationRecords& records)
    : elements_(elements),
      identifiers_(identifiers),
      scheduler_(scheduler),
      self_(std::move(self)),
      records_(records),
      nextPid_(processIdentifiers::firstAssigned) {}

// Also returns terminated applications; running is the lookup that leaves them out. The result is
// null when no application has the identifier.
ApplicationState* Applications::find(std::int32_t pid) {
    for (ApplicationState& application : applications_) {
        if (application.pid == pid) {
            return &application;
        }
    }
    return nullptr;
}

ApplicationState* Applications::running(std::int32_t pid) {
    ApplicationState* application = find(pid);
    return application && !application->terminated ? application : nullptr;
}

const ApplicationState* Applications::running(std::int32_t pid) const {
    // The other overload only reads, so casting const away here changes nothing and spares a
    // second copy of the lookup.
    return const_cast<Applications*>(this)->running(pid);
}

const ApplicationState* Applications::frontmost() const {
    // A frontmost_ of 0 stands for no frontmost application, as after hiding or ending the one in
    // front.
    return running(frontmost_);
}

bool Applications::isAvailable(std::int32_t pid) const {
    // Terminated applications count as taken too, so the identifier of an ended one is not offered
    // again.
    const bool taken = std::any_of(applications_.begin(), applications_.end(),
                                   [pid](const ApplicationState& a) { return a.pid == pid; });
    return !taken && pid != self_.pid && !processIdentifiers::isReserved(pid);
}

std::int32_t Applications::assignPid() {
    // find also sees ended applications, so their numbers are skipped. With the counter at 500 and
    // both 500 and 501 in use, this returns 502 and leaves the counter at 503.
    while (find(nextPid_) || reserved_.contains(nextPid_) || nextPid_ == self_.pid ||
           processIdentifiers::isReserved(nextPid_)) {
        ++nextPid_;
    }
    return nextPid_++;
}

namespace {

// The fallback serves paths, menus and similar text; the application's own name stays empty when
// the scenario gives none.
std::string displayNameOf(const ScenarioApplication& described) {
    return described.name.value_or(described.bundleIdentifier.value_or("App"));
}

std::string bundlePathOf(const ScenarioApplication& described) {
    if (described.bundlePath) {
        return *described.bundlePath;
    }
    // A described path wins. Otherwise "com.apple.finder" named "Finder" gives
    // /System/Library/CoreServices/Finder.app, and an application named "Notes" with another
    // identifier or none gives /Applications/Notes.app.
    const bool system =
        described.bundleIdentifier && described.bundleIdentifier->starts_with("com.apple.");
    return (system ? "/System/Library/CoreServices/" : "/Applications/") +
           displayNameOf(described) + ".app";
}

}  // namespace

ApplicationState& Applications::add(const ScenarioApplication& described, ProcessRole role) {
    ApplicationState application;
    // An identifier given by the scenario is used as it is, without a check against those taken;
    // isAvailable answers that question beforehand.
    application.pid = described.processIdentifier ? *described.processIdentifier : assignPid();
    application.role = role;
    application.launchDate = scheduler_.date();
    return store(std::move(application), described);
}

// For an application backed by a real process: the launch date comes from that process, not the
// simulated clock, and no identifier is assigned here. The description must carry the process's
// identifier, because the state file is named after it and publish refuses 0.
ApplicationState& Applications::add(const ScenarioApplication& described, RealProcess process) {
    ApplicationState application;
    application.pid = described.processIdentifier.value_or(0);
    application.launchDate = process.startDate;
    application.process = std::move(process);
    return store(std::move(application), described);
}

// The shared second half of both add overloads. The caller must have set pid and role already,
// since the elements carry the pid and isThis steers the path, the menus and the extras bar. No
// state file is written here; that waits for publish or the next announcement.
ApplicationState& Applications::store(ApplicationState application,
                                      const ScenarioApplication& described) {
    application.sequence = identifiers_.nextSequence();
    application.bundleIdentifier = described.bundleIdentifier;
    application.name = described.name;
    const std::string displayName = displayNameOf(described);
    application.bundlePath = bundlePathOf(described);
    // This application shows its real executable when that is known. Others get a path inside the
    // bundle, such as /Applications/Notes.app/Contents/MacOS/Notes.
    application.executablePath = application.isThis() && !self_.executablePath.empty()
                                     ? self_.executablePath
                                     : application.bundlePath + "/Contents/MacOS/" +
                                           described.executableName.value_or(displayName);
    application.info = described.info;
    application.localizedInfo = described.localizedInfo;
    application.hidden = described.hidden;
    application.refusesTermination = described.refusesTermination;
    application.responseDelay = described.responseDelay;
    application.silent = described.silent;
    application.menus = described.menus;
    if (application.menus.empty() && !application.isThis()) {
        // The first entry is the Apple menu's place; addMenuTitles puts "Apple" there whatever the
        // text is.
        application.menus = {"", displayName, "File", "Edit", "View", "Window", "Help"};
    }
    // Elements come before the append, so that the stored application already holds their
    // identifiers.
    addElements(application);
    // The extras bar comes with the first extra; this application's own items go there too.
    if (!described.extras.empty() || application.isThis()) {
        ensureExtrasBar(application);
    }
    applications_.push_back(std::move(application));
    ApplicationState& stored = applications_.back();
    // A new application goes to the front of the order without being activated, so nextToActivate
    // considers it first.
    activationOrder_.insert(activationOrder_.begin(), stored.pid);
    return stored;
}

void Applications::install(const ScenarioApplication& described) {
    ScenarioApplication entry = described;
    // The path is settled on entry, so an installed application has the same bundle path that
    // store would derive on launch.
    entry.bundlePath = bundlePathOf(described);
    installed_.push_back(std::move(entry));
}

// Only applications with a real process have a state file. A terminated one is refused, because
// writing it would bring back the file that end removed.
bool Applications::publish(const ApplicationState& application) const {
    if (!application.process || application.terminated) {
        return false;
    }
    ApplicationRecord record;
    record.pid = application.pid;
    record.startTicks = application.process->startTicks;
    record.program = application.process->program;
    record.bundleIdentifier = application.bundleIdentifier;
    record.name = application.name;
    record.bundlePath = application.bundlePath;
    record.executablePath = application.executablePath;
    record.launchDate = application.launchDate;
    record.hidden = application.hidden;
    // The simulation does not tell active from frontmost, so both come from the same comparison.
    record.active = application.pid == frontmost_;
    record.frontmost = application.pid == frontmost_;
    record.activations = application.activations;
    record.deactivations = application.deactivations;
    record.hides = application.hides;
    record.unhides = application.unhides;
    return records_.publish(record);
}

void Applications::publishAll() const {
    for (const ApplicationState& application : applications_) {
        if (application.process && !application.terminated) {
            publish(application);
        }
    }
}

void Applications::addElements(ApplicationState& application) {
    const std::int32_t pid = application.pid;
    Element& root = elements_.add(ElementKind::application, pid, 0, "AXApplication");
    root.values["AXTitle"] =
        application.name.value_or(application.bundleIdentifier.value_or("App"));
    // The identifier is kept before the next add, and root is not used after it.
    application.element = root.id;
    application.mainMenuBar =
        elements_.add(ElementKind::mainMenuBar, pid, application.element, "AXMenuBar").id;
    addMenuTitles(application);
}

void Applications::setMenus(ApplicationState& application, std::vector<std::string> menus) {
    // Equal menus keep their elements and therefore their identifiers; any difference replaces all
    // the titles.
    if (application.menus == menus) {
        return;
    }
    application.menus = std::move(menus);
    if (const Element* bar = elements_.find(application.mainMenuBar)) {
        // Loops over a copy of the identifiers, so removing titles cannot disturb the loop through
        // the bar's own list.
        for (const std::uint64_t title : std::vector<std::uint64_t>(bar->children)) {
            elements_.remove(title);
        }
    }
    addMenuTitles(application);
}

void Applications::addMenuTitles(ApplicationState& application) {
    const std::int32_t pid = application.pid;
    for (std::size_t i = 0; i < application.menus.size(); ++i) {
        Element& title =
            elements_.add(ElementKind::mainMenuItem, pid, application.mainMenuBar, "AXMenuBarItem");
        title.values["AXTitle"] = i == 0 ? std::string("Apple") : application.menus[i];
        // Ties the element to its place in menus, with 0 for the Apple menu.
        title.menuIndex = static_cast<int>(i);
    }
}

std::uint64_t Applications::ensureExtrasBar(ApplicationState& application) {
    // Zero means no bar yet. Later calls return the same identifier, so callers can ask without
    // checking first.
    if (!application.extrasBar) {
        application.extrasBar = elements_
                                    .addDetached(ElementKind::extrasBar, application.pid,
                                                 application.element, "AXMenuBar")
                                    .id;
    }
    return application.extrasBar;
}

// Answers whether the frontmost application changed: false when it is not running or already in
// front. With 10 in front and 20 hidden, activate(20) announces the unhiding of 20, the
// deactivation of 10 and the activation of 20, in that order.
bool Applications::activate(std::int32_t pid) {
    ApplicationState* application = running(pid);
    if (!application) {
        return false;
    }
    if (application->hidden) {
        application->hidden = false;
        announce(WorkspaceNotification::didUnhideApplication, *application);
    }
    if (frontmost_ == pid) {
        return false;
    }
    if (ApplicationState* previous = running(frontmost_)) {
        // Cleared before the announcement, so the snapshot and state files no longer show the
        // previous application as active.
        frontmost_ = 0;
        announce(WorkspaceNotification::didDeactivateApplication, *previous);
    }
    frontmost_ = pid;
    // Erased before it is inserted again, which keeps each identifier in the order once, the
    // latest activation first.
    std::erase(activationOrder_, pid);
    activationOrder_.insert(activationOrder_.begin(), pid);
    announce(WorkspaceNotification::didActivateApplication, *application);
    return true;
}

// Only proposes a successor; activating it is left to the caller. Hidden applications and this
// application are passed over, and none is returned when nobody else qualifies.
std::optional<std::int32_t> Applications::nextToActivate() const {
    for (std::int32_t next : activationOrder_) {
        const ApplicationState* candidate = running(next);
        if (candidate && !candidate->hidden && !candidate->isThis()) {
            return next;
        }
    }
    return std::nullopt;
}

// Returns true only when the hidden application was frontmost, which leaves nobody in front. The
// hide announcement goes out while it still counts as active; the deactivation follows once
// frontmost_ is cleared.
bool Applications::hide(std::int32_t pid) {
    ApplicationState* application = running(pid);
    if (!application || application->hidden) {
        return false;
    }
    application->hidden = true;
    announce(WorkspaceNotification::didHideApplication, *application);
    if (frontmost_ != pid) {
        return false;
    }
    frontmost_ = 0;
    announce(WorkspaceNotification::didDeactivateApplication, *application);
    return true;
}

void Applications::unhide(std::int32_t pid) {
    ApplicationState* application = running(pid);
    if (application && application->hidden) {
        application->hidden = false;
        announce(WorkspaceNotification::didUnhideApplication, *application);
    }
}

// Ends an application other than this one and announces nothing itself. The result says whether it
// was in front, so the caller can tell that a successor is needed. A second call for the same
// identifier gives none, because running no longer finds it.
std::optional<Applications::Ended> Applications::end(std::int32_t pid) {
    ApplicationState* application = running(pid);
    if (!application || application->isThis()) {
        return std::nullopt;
    }
    // The entry stays in the list, and this mark keeps publishAll from writing its state file
    // again.
    application->terminated = true;
    if (application->process) {
        records_.remove(pid);
    }
    elements_.remove(application->extrasBar);
    elements_.remove(application->element);
    std::erase(activationOrder_, pid);
    const bool wasFrontmost = frontmost_ == pid;
    if (wasFrontmost) {
        frontmost_ = 0;
    }
    return Ended{*application, wasFrontmost};
}

platform::RunningApplication Applications::describe(const ApplicationState& application) const {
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

// The returned identifier is what unobserve takes. Notifications announced before this call are
// not delivered to the new observer.
std::uint64_t Applications::observe(WorkspaceNotification notification,
                                    platform::Workspace::Observer observer) {
    const std::uint64_t id = nextObserver_++;
    observers_[id] = {notification, std::move(observer)};
    return id;
}

void Applications::unobserve(std::uint64_t id) {
    // Deliveries already queued for this observer stay in the queue, and deliverNext drops them
    // when their turn comes.
    observers_.erase(id);
}

void Applications::count(WorkspaceNotification notification, std::int32_t pid) {
    // Looked up again by identifier, because announce holds the application as const.
    ApplicationState* application = find(pid);
    if (!application) {
        return;
    }
    switch (notification) {
        case WorkspaceNotification::didActivateApplication:
            ++application->activations;
            break;
        case WorkspaceNotification::didDeactivateApplication:
            ++application->deactivations;
            break;
        case WorkspaceNotification::didHideApplication:
            ++application->hides;
            break;
        case WorkspaceNotification::didUnhideApplication:
            ++application->unhides;
            break;
        default:
            break;
    }
}

void Applications::announce(WorkspaceNotification notification,
                            const ApplicationState& application) {
    // Counting precedes publishing, so the files written next already contain this event. All
    // files are rewritten, since a change of the frontmost application can alter more than one
    // record.
    count(notification, application.pid);
    // Processes outside the simulation learn of it from the state files.
    publishAll();
    // Taken now and shared by all matching observers, so they see the state at the announcement
    // even if it changes before delivery.
    const platform::RunningApplication snapshot = describe(application);
    for (const auto& [id, entry] : observers_) {
        if (entry.notification != notification) {
            continue;
        }
        undelivered_.push_back({id, snapshot});
        // One task is posted per queued entry, but each takes whatever is at the front. Tasks left
        // over after deliverPending find the queue empty and do nothing. The task uses this
        // object, which must still exist when it runs.
        scheduler_.post([this] { deliverNext(); });
    }
}

// Delivers the oldest queued notification. False means the queue was empty; an entry whose
// observer has gone is dropped and still gives true, so that deliverPending carries on with the
// next.
bool Applications::deliverNext() {
    platform::Workspace::Observer observer;
    platform::RunningApplication application;
    {
        auto held = scheduler_.lock();
        if (undelivered_.empty()) {
            return false;
        }
        Undelivered next = std::move(undelivered_.front());
        undelivered_.pop_front();
        const auto found = observers_.find(next.observer);
        if (found == observers_.end()) {
            return true;
        }
        // Copied out, so the observer can remove itself during the call without destroying the
        // function that is running.
        observer = found->second.observer;
        application = std::move(next.application);
    }
    // Called after the block has released the lock, so the observer's own code does not run under
    // it.
    observer(application);
    return true;
}

void Applications::deliverPending() {
    // The number is fixed before the first delivery. With two entries queued and the first
    // observer announcing a third, two are delivered here and the third waits for its posted task.
    std::size_t count = 0;
    {
        auto held = scheduler_.lock();
        count = undelivered_.size();
    }
    // What observers announce meanwhile is news for later.
    while (count-- > 0 && deliverNext()) {
    }
}

}  // namespace quorvane::sim
