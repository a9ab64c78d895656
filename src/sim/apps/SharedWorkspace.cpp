/*
 * Answers queries from the live application records at each call, while notifications come from
 * comparing two snapshots of them. The first observe() stores the starting snapshot in seen_ and
 * starts a chain of delayed polls; poll() replaces the snapshot, compares old and new by process
 * identifier and hands each difference to announce(), which calls the matching observers.
 * deliverPendingNotifications() runs the same poll() at once, so a change it reports is not
 * reported again by the next timed look. Signals take another path: open a process descriptor,
 * check the record, then send through the descriptor.
 */
#include "sim/apps/SharedWorkspace.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "base/Subscription.h"
#include "sim/apps/ProcessTable.h"

namespace quorvane::sim {
namespace {

using platform::RunningApplication;
using platform::WorkspaceNotification;

// Leaves isTerminated at its default, as a record does not say it; announce() sets it on the
// result.
RunningApplication describe(const ApplicationRecord& record) {
    RunningApplication application;
    application.processIdentifier = record.pid;
    application.bundleIdentifier = record.bundleIdentifier;
    application.localizedName = record.name;
    application.bundleURL = record.bundlePath;
    application.executableURL = record.executablePath;
    application.launchDate = record.launchDate;
    application.isHidden = record.hidden;
    application.isActive = record.active;
    return application;
}

// A process descriptor: signals sent through it reach the process it was opened for, or none.
class ProcessDescriptor {
  public:
    // The call gives -1 when no descriptor can be opened, for instance because the process is
    // gone; fd_ then stays negative and isOpen() is false.
    explicit ProcessDescriptor(std::int32_t pid)
        : fd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}
    // A copy would close the same descriptor number twice, and by then the number could belong to
    // another file.
    ProcessDescriptor(const ProcessDescriptor&) = delete;
    ProcessDescriptor& operator=(const ProcessDescriptor&) = delete;
    ~ProcessDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool isOpen() const { return fd_ >= 0; }
    // True means the kernel accepted the signal, not that the process has acted on it or ended.
    bool send(int signal) const {
        return ::syscall(SYS_pidfd_send_signal, fd_, signal, nullptr, 0) == 0;
    }

  private:
    int fd_;
};

}  // namespace

SharedWorkspace::SharedWorkspace(RunLoop& loop, ApplicationRecords records, Duration pollInterval)
    : loop_(loop), records_(std::move(records)), pollInterval_(pollInterval) {}

SharedWorkspace::~SharedWorkspace() = default;

std::vector<RunningApplication> SharedWorkspace::runningApplications() {
    std::vector<RunningApplication> result;
    for (const ApplicationRecord& record : records_.allLive()) {
        result.push_back(describe(record));
    }
    return result;
}

std::optional<RunningApplication> SharedWorkspace::runningApplication(std::int32_t pid) {
    const auto record = records_.live(pid);
    return record ? std::optional(describe(*record)) : std::nullopt;
}

std::optional<RunningApplication> SharedWorkspace::frontmostApplication() {
    for (const ApplicationRecord& record : records_.allLive()) {
        if (record.frontmost) {
            return describe(record);
        }
    }
    return std::nullopt;
}

bool SharedWorkspace::activate(std::int32_t) {
    return false;
}

bool SharedWorkspace::hide(std::int32_t) {
    return false;
}

bool SharedWorkspace::unhide(std::int32_t) {
    return false;
}

bool SharedWorkspace::signal(std::int32_t pid, int signal) {
    const ProcessDescriptor process(pid);
    // Checked after the descriptor is open: it names the process that was checked.
    if (!process.isOpen() || !records_.live(pid)) {
        return false;
    }
    // If the process ends after the check and its identifier, say 500, goes to another one, the
    // descriptor still stands for the old process: the send fails and the answer is false.
    return process.send(signal);
}

bool SharedWorkspace::terminate(std::int32_t pid) {
    return signal(pid, SIGTERM);
}

bool SharedWorkspace::forceTerminate(std::int32_t pid) {
    return signal(pid, SIGKILL);
}

Subscription SharedWorkspace::observe(WorkspaceNotification notification, Observer observer) {
    // Identifiers count up from 1 and are not reused, so ending an old subscription cannot remove
    // a later observer.
    const std::uint64_t id = nextObserver_++;
    observers_[id] = {notification, std::move(observer)};
    if (!seen_) {
        // What is there now is the starting point, not news.
        seen_.emplace();
        for (ApplicationRecord& record : records_.allLive()) {
            seen_->emplace(record.pid, std::move(record));
        }
    }
    schedulePoll();
    // The subscription may outlive this workspace. It holds only a weak reference to alive_, and
    // once that has expired the captured pointer is not touched.
    return Subscription([this, alive = std::weak_ptr<int>(alive_), id] {
        if (alive.lock()) {
            observers_.erase(id);
        }
    });
}

void SharedWorkspace::deliverPendingNotifications() {
    // poll() dereferences seen_, which is empty until the first observe().
    if (seen_) {
        poll();
    }
}

void SharedWorkspace::schedulePoll() {
    // At most one delayed poll is outstanding. With no observers left the chain stops here, and
    // the next observe() starts it again.
    if (polling_ || observers_.empty()) {
        return;
    }
    polling_ = true;
    loop_.postDelayed(pollInterval_, [this, alive = std::weak_ptr<int>(alive_)] {
        if (!alive.lock()) {
            return;
        }
        // Cleared before poll(), so an observer that subscribes from its callback can schedule the
        // next look; the schedulePoll() below then finds polling_ set and adds no second one.
        polling_ = false;
        poll();
        schedulePoll();
    });
}

void SharedWorkspace::poll() {
    std::map<std::int32_t, ApplicationRecord> now;
    for (ApplicationRecord& record : records_.allLive()) {
        now.emplace(record.pid, std::move(record));
    }
    // The new snapshot is in place before anything is announced: an observer that calls
    // deliverPendingNotifications() from its callback compares against it and does not get the
    // same changes again. A copy goes in because the loops below still read now.
    const auto before = std::exchange(*seen_, now);
    for (const auto& [pid, record] : now) {
        const auto found = before.find(pid);
        if (found == before.end()) {
            announce(WorkspaceNotification::didLaunchApplication, record);
            continue;
        }
        const ApplicationRecord& old = found->second;
        // Counts are compared for difference only, so activations going from 3 to 5 between two
        // looks give one notification. Each one carries the record as it is now, not as it was at
        // the moment of the change.
        if (record.deactivations != old.deactivations) {
            announce(WorkspaceNotification::didDeactivateApplication, record);
        }
        if (record.hides != old.hides) {
            announce(WorkspaceNotification::didHideApplication, record);
        }
        if (record.unhides != old.unhides) {
            announce(WorkspaceNotification::didUnhideApplication, record);
        }
        if (record.activations != old.activations) {
            announce(WorkspaceNotification::didActivateApplication, record);
        }
    }
    for (const auto& [pid, record] : before) {
        if (!now.contains(pid)) {
            // The last record seen is all that is left of the application; it may still say active
            // or frontmost, which an ended process cannot be.
            ApplicationRecord ended = record;
            ended.active = false;
            ended.frontmost = false;
            announce(WorkspaceNotification::didTerminateApplication, ended);
        }
    }
}

void SharedWorkspace::announce(WorkspaceNotification notification,
                               const ApplicationRecord& record) {
    RunningApplication application = describe(record);
    application.isTerminated = notification == WorkspaceNotification::didTerminateApplication;
    // The identifiers are collected first because callbacks may change observers_ while it would
    // be iterated. An observer added by a callback is not called for this notification.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, entry] : observers_) {
        if (entry.notification == notification) {
            ids.push_back(id);
        }
    }
    // An observer may stop itself or another one.
    for (std::uint64_t id : ids) {
        if (const auto found = observers_.find(id); found != observers_.end()) {
            // Called through a copy: an observer that ends its own subscription erases the map
            // entry, which would destroy the function while it runs.
            Observer observer = found->second.observer;
            observer(application);
        }
    }
}

std::optional<std::string> SharedWorkspace::processPath(std::int32_t pid) {
    if (const auto record = records_.live(pid)) {
        return record->executablePath;
    }
    return ProcessTable::executable(pid);
}

std::optional<std::vector<platform::WindowInfo>> SharedWorkspace::windowList(std::uint32_t) {
    // None rather than an empty list, which would claim that there are no windows.
    return std::nullopt;
}

bool SharedWorkspace::openURL(std::string_view) {
    return false;
}

std::optional<std::string> SharedWorkspace::urlForApplication(std::string_view) {
    return std::nullopt;
}

platform::Image SharedWorkspace::iconForFile(std::string_view path) {
    return platform::Image::fileIcon(std::string(path));
}

}  // namespace quorvane::sim
