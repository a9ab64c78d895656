#pragma once

// The applications of the simulated system: their records and elements, their process
// identifiers, which one is frontmost (and the order they were last active in), and the
// workspace notifications their changes cause, delivered to observers on the main loop.
//
// This folder is where processes live: the real child processes some applications run in
// (ChildProcesses) sit beside this registry. Guarded by the world's lock.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/RunningApplication.h"
#include "platform/Workspace.h"
#include "sim/apps/ApplicationRecords.h"
#include "sim/apps/ApplicationState.h"
#include "sim/ax/ElementTree.h"
#include "sim/scenario/Scenario.h"
#include "sim/world/Identifiers.h"
#include "sim/world/Scheduler.h"

namespace quorvane::sim {

class Applications {
  public:
    // This application as the system sees it: its process identifier and executable.
    struct ThisProcess {
        std::int32_t pid = 0;
        std::string executablePath;
    };

    // The state of applications that run as real processes is kept current in `records`.
    Applications(ElementTree& elements, Identifiers& identifiers, Scheduler& scheduler,
                 ThisProcess self, const ApplicationRecords& records);

    const ThisProcess& self() const { return self_; }
    // Ended ones too.
    ApplicationState* find(std::int32_t pid);
    ApplicationState* running(std::int32_t pid);
    const ApplicationState* running(std::int32_t pid) const;
    const ApplicationState* frontmost() const;
    std::int32_t frontmostPid() const { return frontmost_; }
    // In launch order, ended ones too.
    const std::deque<ApplicationState>& all() const { return applications_; }

    // Keeps a process identifier free for the application that a scenario gives it to.
    void reserve(std::int32_t pid) { reserved_.insert(pid); }
    // Whether an application may start with this identifier: free, and not the system's own.
    bool isAvailable(std::int32_t pid) const;

    // Records a launched application with its elements (its extras bar included when it has
    // extras, or is this application). Its extras are the menu bar's; the launch is announced
    // once they are there.
    ApplicationState& add(const ScenarioApplication& described, ProcessRole role);
    // The same for an application a real process runs (`described` gives its identifier).
    ApplicationState& add(const ScenarioApplication& described, RealProcess process);
    // Writes the state file of an application that runs as a real process; false when it
    // cannot be written.
    bool publish(const ApplicationState& application) const;
    // Its menu titles (the first is the Apple menu) and their elements below its menu bar.
    void setMenus(ApplicationState& application, std::vector<std::string> menus);
    // Its extras bar, made when it has none yet.
    std::uint64_t ensureExtrasBar(ApplicationState& application);
    // Makes it frontmost, unhiding it; answers whether the frontmost application changed.
    bool activate(std::int32_t pid);
    // Answers whether it was frontmost; then no application is until one is activated.
    bool hide(std::int32_t pid);
    void unhide(std::int32_t pid);
    // Marks a running application other than this one ended and removes its elements; no
    // application is frontmost when it was. Answers its record as it ended, to announce.
    struct Ended {
        ApplicationState record;
        bool wasFrontmost = false;
    };
    std::optional<Ended> end(std::int32_t pid);
    // The application the system activates when the frontmost one goes: the most recently
    // active that is running, shown and not this one.
    std::optional<std::int32_t> nextToActivate() const;

    // Tells the observers of that notification, on the main loop.
    void announce(platform::WorkspaceNotification notification,
                  const ApplicationState& application);
    // Delivers now what was announced so far and not yet delivered, oldest first (main loop,
    // without the lock: the observers may call into the world).
    void deliverPending();
    platform::RunningApplication describe(const ApplicationState& application) const;
    std::uint64_t observe(platform::WorkspaceNotification notification,
                          platform::Workspace::Observer observer);
    void unobserve(std::uint64_t id);

    // Addresses opened through the workspace.
    std::vector<std::string>& openedURLs() { return openedURLs_; }

    // Applications installed but not running.
    void install(const ScenarioApplication& described);
    const std::vector<ScenarioApplication>& installed() const { return installed_; }

  private:
    struct Observer {
        platform::WorkspaceNotification notification;
        platform::Workspace::Observer observer;
    };

    std::int32_t assignPid();
    void addElements(ApplicationState& application);
    void addMenuTitles(ApplicationState& application);
    ApplicationState& store(ApplicationState application, const ScenarioApplication& described);
    void count(platform::WorkspaceNotification notification, std::int32_t pid);
    void publishAll() const;
    // Delivers the oldest notification not yet delivered, if any (without the lock).
    bool deliverNext();

    ElementTree& elements_;
    Identifiers& identifiers_;
    Scheduler& scheduler_;
    ThisProcess self_;
    const ApplicationRecords& records_;
    std::deque<ApplicationState> applications_;
    std::int32_t frontmost_ = 0;
    std::vector<std::int32_t> activationOrder_;  // most recent first
    std::set<std::int32_t> reserved_;
    std::int32_t nextPid_;
    std::map<std::uint64_t, Observer> observers_;
    std::uint64_t nextObserver_ = 1;
    // Announced, each with work posted to deliver the oldest; deliverPending() may come first.
    struct Undelivered {
        std::uint64_t observer;
        platform::RunningApplication application;
    };
    std::deque<Undelivered> undelivered_;
    std::vector<std::string> openedURLs_;
    std::vector<ScenarioApplication> installed_;
};

}  // namespace quorvane::sim
