#pragma once

// The watcher of a hidden Settings instance: this program started again by the application
// that owns the instance, with the owner's and the instance's identity on its command line and
// a pipe from the owner as its standard input. It ends the instance when the owner goes away
// without releasing it (end of file on the pipe: the owner quit or crashed), and only while the
// instance is still hidden, inactive, not frontmost and was never taken over by the user (the
// workspace announced it activated or unhidden, by the time it decides: it has the workspace
// deliver what is still pending first). A byte on the pipe releases it: it then ends nothing.
//
// Before it watches, it checks everything it was told: the arguments, that the owner is its
// parent and runs the same program, that its standard input is a pipe, and that the instance
// runs, is this exact instance (process identifier and launch time) and is hidden and inactive.
// Anything else refuses the invocation, which then does nothing at all.
//
// Loop thread; the one-byte read of standard input runs on `queue` and the decision on the loop.

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/Published.h"
#include "base/RunLoop.h"
#include "base/Subscription.h"
#include "base/Task.h"
#include "base/TaskHandle.h"
#include "base/WorkerPool.h"
#include "platform/Processes.h"
#include "platform/Workspace.h"
#include "visibility/WatcherArguments.h"

namespace quorvane {

class SettingsWatcher {
  public:
    struct Services {
        RunLoop& loop;
        WorkerPool& queue;
        platform::Workspace& workspace;
        platform::Processes& processes;
    };

    // How the watcher ended.
    enum class Decision {
        released,    // the owner released the instance
        takenOver,   // the owner went away, but the user had the instance
        terminated,  // the owner went away; the instance was asked to quit
        leftAlone,   // the instance is gone, shown, active or frontmost, or the pipe failed
    };
    using Outcome = std::variant<Decision, WatcherRefusal>;

    // Runs the watcher when the arguments (the program's path first) ask for it, until it has
    // decided: answers none when they do not ask for it.
    static std::optional<Outcome> runIfRequested(std::span<const std::string_view> arguments,
                                                 Services services);

    explicit SettingsWatcher(Services services) : services_(services) {}
    SettingsWatcher(const SettingsWatcher&) = delete;
    SettingsWatcher& operator=(const SettingsWatcher&) = delete;
    ~SettingsWatcher();

    // Checks the invocation and, when it stands, writes the ready byte and starts waiting for
    // the owner. A refusal is the outcome at once.
    void start(std::span<const std::string_view> arguments);
    // Set once the watcher has decided (or refused).
    const std::optional<Outcome>& outcome() const { return outcome_; }

    // The running application when it is exactly this Settings instance, else none.
    static std::optional<platform::RunningApplication> matchingApplication(
        platform::Workspace& workspace, std::int32_t pid, double timestamp);

  private:
    // Exists only while watching.
    struct WatchState {
        bool takenOver = false;
        std::vector<Subscription> observers;
    };

    std::optional<WatcherRefusal> validate(std::span<const std::string_view> arguments);
    void observe();
    bool writeReady();
    static Task<void> waitForOwner(SettingsWatcher& watcher);
    // `ownerGone`: end of file, the owner closed the pipe without releasing.
    void decide(bool released, bool ownerGone);

    Services services_;
    WatcherArguments arguments_;
    std::optional<WatchState> state_;
    std::optional<Outcome> outcome_;
    TaskHandle waiting_;
};

}  // namespace quorvane
