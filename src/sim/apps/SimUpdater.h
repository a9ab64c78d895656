#pragma once

// The software-update service on the simulated desktop. It downloads nothing: its feed is the
// scenario's announced version, and installing records that version in the home
// (Library/Application Support/<bundle identifier>/InstalledUpdate), so that later processes
// over that home find no update for it.
//
// One update cycle at a time: a check (it takes the scenario's checkDuration, and
// canCheckForUpdates is false meanwhile), then what follows it. A check that finds nothing ends
// the cycle at once. One that finds the update puts it to the delegate; the service's own prompt
// shows it when the user asked, or for a scheduled find when the delegate lets it (the
// application being active is its immediate focus). The cycle ends when the user dismisses the
// prompt, or with the relaunch that installs the update. While an installation waits for a held
// relaunch no check starts.
//
// The settings are kept in the application's user defaults (SUEnableAutomaticChecks,
// SUAutomaticallyUpdate), the scenario's values until the user changes them. Automatic downloads
// are only a setting here: no update is ever installed without the user.
//
// Main thread only.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/RunLoop.h"
#include "platform/ApplicationLauncher.h"
#include "platform/SystemInfo.h"
#include "platform/Updater.h"
#include "platform/UserDefaults.h"
#include "sim/scenario/ScenarioUpdates.h"
#include "sim/windows/SimApplication.h"

namespace quorvane::sim {

class SimUpdater final : public platform::Updater {
  public:
    struct Services {
        RunLoop& loop;
        platform::UserDefaults& defaults;
        platform::SystemInfo& systemInfo;
        platform::ApplicationLauncher& launcher;
        SimApplication& application;
        std::filesystem::path home;
    };

    static constexpr std::string_view automaticChecksKey = "SUEnableAutomaticChecks";
    static constexpr std::string_view automaticDownloadsKey = "SUAutomaticallyUpdate";

    SimUpdater(Services services, ScenarioUpdates feed);
    SimUpdater(const SimUpdater&) = delete;
    SimUpdater& operator=(const SimUpdater&) = delete;

    // One controller at a time: a new one takes the place of the one before, not started. The
    // controller goes before this service does.
    std::unique_ptr<platform::UpdaterController> makeStandardController(
        std::weak_ptr<platform::UpdaterDelegate> delegate) override;

    // The user's side. Each throws UserActionError, changing nothing, when it cannot be done.
    // The scheduled check comes due now.
    void checkNow();
    // "Install Update" in the prompt.
    void installUpdate();
    // The prompt is closed without installing.
    void dismissPrompt();

    bool isStarted() const { return started_; }
    bool isChecking() const { return checkTimer_.has_value(); }
    bool isRelaunchHeld() const { return relaunchHeld_; }
    // The version the service's prompt shows, while it is up.
    const std::optional<std::string>& promptedVersion() const { return prompted_; }
    // The version the last installation left in the home, if any.
    std::optional<std::string> installedVersion() const;
    // One line for the prompt while it is up, else nothing.
    std::string transcript() const;

    // The controller's side.
    void start();
    void checkForUpdates();
    bool canCheckForUpdates() const;
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    bool automaticallyDownloadsUpdates() const;
    void setAutomaticallyDownloadsUpdates(bool on);
    bool allowsAutomaticUpdates() const { return feed_.allowsAutomaticUpdates; }
    void controllerGone(const platform::UpdaterController* controller);

  private:
    enum class Origin { scheduled, user };

    void beginCheck(Origin origin);
    void finishCheck(Origin origin);
    // The feed's update, unless it is installed already.
    std::optional<std::string> offeredUpdate() const;
    void showFound(const std::string& version, Origin origin);
    void endCycle();
    void relaunch(const std::string& version);
    void recordInstalled(const std::string& version);
    std::filesystem::path installedFile() const;
    bool setting(std::string_view key, bool fallback) const;
    void cancelTimers();

    Services services_;
    ScenarioUpdates feed_;
    std::weak_ptr<platform::UpdaterDelegate> delegate_;
    const platform::UpdaterController* controller_ = nullptr;
    bool started_ = false;
    std::optional<RunLoop::TimerId> scheduledTimer_;
    std::optional<RunLoop::TimerId> checkTimer_;
    // The update of the open cycle, and whether the prompt shows it.
    std::optional<std::string> found_;
    std::optional<std::string> prompted_;
    bool relaunchHeld_ = false;
    // Relaunch actions handed out check it: they do nothing once this service is gone.
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace quorvane::sim
