#pragma once

// The simulated desktop's workspace as a process outside it sees it: the watcher of a hidden
// Settings instance runs in a process of its own, while the desktop lives in the process that
// owns that instance. What it can see are the applications the desktop runs as real processes,
// from their state files (ApplicationRecords), and the kernel's process table.
//
// - Applications and the frontmost one: those state files that still speak for their process.
//   An application that lives only inside the simulation is not visible from here.
// - The process path of such an application is the executable the simulated system shows for
//   it; of any other process, the file it runs (/proc/PID/exe).
// - Termination requests are signals to the process (SIGTERM, or SIGKILL when forced), sent
//   through a process descriptor opened before the state file is checked, so that a process
//   that ended meanwhile and left its identifier to another is never signalled.
// - Notifications come from watching the state files on the loop (every `pollInterval`): the
//   counts of activations, deactivations, hides and unhides in them tell what happened even
//   between two looks; a new file is a launch, a vanished one a termination. Like the system's
//   own notifications they arrive a little after the fact, unless the caller asks for them
//   before it decides (deliverPendingNotifications(): the files are looked at then).
// - This process cannot activate, hide or unhide the desktop's applications, nor open anything,
//   and has no window list: those answer false or none.
//
// Queries are thread-safe; observe on the loop thread.

#include <cstdint>
#include <map>
#include <memory>

#include "base/RunLoop.h"
#include "base/Subscription.h"
#include "platform/Workspace.h"
#include "sim/apps/ApplicationRecords.h"

namespace quorvane::sim {

class SharedWorkspace final : public platform::Workspace {
  public:
    static constexpr Duration defaultPollInterval = milliseconds(10);

    explicit SharedWorkspace(RunLoop& loop, ApplicationRecords records = ApplicationRecords(),
                             Duration pollInterval = defaultPollInterval);
    SharedWorkspace(const SharedWorkspace&) = delete;
    SharedWorkspace& operator=(const SharedWorkspace&) = delete;
    ~SharedWorkspace() override;

    std::vector<platform::RunningApplication> runningApplications() override;
    std::optional<platform::RunningApplication> runningApplication(std::int32_t pid) override;
    std::optional<platform::RunningApplication> frontmostApplication() override;
    bool activate(std::int32_t pid) override;
    bool hide(std::int32_t pid) override;
    bool unhide(std::int32_t pid) override;
    bool terminate(std::int32_t pid) override;
    bool forceTerminate(std::int32_t pid) override;
    Subscription observe(platform::WorkspaceNotification notification, Observer observer) override;
    // Looks at the state files now instead of at the next poll.
    void deliverPendingNotifications() override;
    std::optional<std::string> processPath(std::int32_t pid) override;
    std::optional<std::vector<platform::WindowInfo>> windowList(std::uint32_t options) override;
    bool openURL(std::string_view url) override;
    std::optional<std::string> urlForApplication(std::string_view bundleIdentifier) override;
    platform::Image iconForFile(std::string_view path) override;

  private:
    struct Observed {
        platform::WorkspaceNotification notification;
        Observer observer;
    };

    bool signal(std::int32_t pid, int signal);
    void schedulePoll();
    void poll();
    void announce(platform::WorkspaceNotification notification, const ApplicationRecord& record);

    RunLoop& loop_;
    ApplicationRecords records_;
    Duration pollInterval_;
    std::map<std::uint64_t, Observed> observers_;
    std::uint64_t nextObserver_ = 1;
    std::optional<std::map<std::int32_t, ApplicationRecord>> seen_;
    bool polling_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace quorvane::sim
