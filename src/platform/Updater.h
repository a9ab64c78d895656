#pragma once

// The software-update service: a standard updater controller with its settings, and the
// questions and notices it puts to the application's delegate. Checking, downloading and
// installing are the service's; the application only starts it, offers the user's check and
// the two settings, shows a reminder for an update found without the user asking, and may hold
// back the relaunch that installs an update.
//
// Main thread only; delegate calls arrive on the main thread.

#include <functional>
#include <memory>
#include <string>

namespace quorvane::platform {

// An update the service found.
struct UpdateItem {
    std::string displayVersion;
};

// How the update is put to the user.
struct UpdateUserState {
    // The user asked for the check that found it (rather than a scheduled check).
    bool userInitiated = false;
};

class UpdaterDelegate {
  public:
    virtual ~UpdaterDelegate() = default;

    // Whether the application shows scheduled updates gently (a reminder of its own) rather
    // than in front of the user's work.
    virtual bool supportsGentleScheduledUpdateReminders() = 0;
    // Whether the service's own window should show a scheduled update now.
    virtual bool standardUserDriverShouldHandleShowingScheduledUpdate(const UpdateItem& update,
                                                                      bool immediateFocus) = 0;
    virtual void standardUserDriverWillHandleShowingUpdate(const UpdateItem& update,
                                                           UpdateUserState state) = 0;
    // The current update cycle (a check, and what followed it) ends.
    virtual void updaterWillEndUpdateSession() = 0;
    // Asked before the relaunch that installs an update: true holds it back until `relaunch`
    // is invoked.
    virtual bool updaterShouldPostponeRelaunch(std::function<void()> relaunch) = 0;
};

class UpdaterController {
  public:
    virtual ~UpdaterController() = default;

    // Starts the updater: scheduled checks begin. Once.
    virtual void startUpdater() = 0;
    // A check the user asked for; the service shows what it finds.
    virtual void checkForUpdates() = 0;
    virtual bool canCheckForUpdates() const = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    virtual bool automaticallyDownloadsUpdates() const = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool on) = 0;
    // Whether automatic downloads may be turned on at all.
    virtual bool allowsAutomaticUpdates() const = 0;
};

class Updater {
  public:
    virtual ~Updater() = default;

    // The standard controller, not started, with `delegate` for both of the service's delegate
    // roles.
    virtual std::unique_ptr<UpdaterController> makeStandardController(
        std::weak_ptr<UpdaterDelegate> delegate) = 0;
};

}  // namespace quorvane::platform
