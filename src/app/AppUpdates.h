#pragma once

// The application's side of the software-update service: it is the service's delegate, offers
// the user's check and the two settings as menu items, keeps the version of an update that was
// announced without the user asking (the toggle's reminder), and asks whether a relaunch for an
// update must wait. The launch sets both callbacks and starts the updater; the controller is made
// on first use.
//
// Main thread only. Make it with make(): the service and the menu items hold it weakly.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/StringTable.h"
#include "platform/Menu.h"
#include "platform/Platform.h"
#include "platform/Updater.h"

namespace quorvane {

class AppUpdates : public platform::UpdaterDelegate,
                   public platform::MenuTarget,
                   public std::enable_shared_from_this<AppUpdates> {
  public:
    struct Services {
        platform::Platform& platform;
        const StringTable& strings;
    };

    // Given the version of the update waiting, or none once there is none.
    using ReminderChanged = std::function<void(const std::optional<std::string>& version)>;
    // Given the relaunch, answers whether it is held back; a held relaunch is run later by
    // whoever held it.
    using PostponeRestart = std::function<bool(std::function<void()> relaunch)>;

    // The menu actions, as the items name them.
    struct Action {
        static constexpr std::string_view check = "check";
        static constexpr std::string_view toggleChecks = "toggleChecks";
        static constexpr std::string_view toggleInstall = "toggleInstall";
    };

    static std::shared_ptr<AppUpdates> make(Services services);
    AppUpdates(const AppUpdates&) = delete;
    AppUpdates& operator=(const AppUpdates&) = delete;

    const ReminderChanged& reminderChanged() const { return reminderChanged_; }
    void setReminderChanged(ReminderChanged action) { reminderChanged_ = std::move(action); }
    const PostponeRestart& postponeRestart() const { return postponeRestart_; }
    void setPostponeRestart(PostponeRestart action) { postponeRestart_ = std::move(action); }
    const std::optional<std::string>& availableVersion() const { return availableVersion_; }

    void startUpdater();
    // Appends "update.check" and "update.settings" with its submenu of the two settings.
    void addMenuItems(platform::Menu& menu);
    void check();
    void toggleChecks();
    void toggleInstall();

    // platform::MenuTarget
    void performAction(std::string_view action, platform::MenuItem& sender) override;
    bool validateMenuItem(platform::MenuItem& item) override;

    // platform::UpdaterDelegate
    bool supportsGentleScheduledUpdateReminders() override { return true; }
    bool standardUserDriverShouldHandleShowingScheduledUpdate(const platform::UpdateItem& update,
                                                              bool immediateFocus) override;
    void standardUserDriverWillHandleShowingUpdate(const platform::UpdateItem& update,
                                                   platform::UpdateUserState state) override;
    void updaterWillEndUpdateSession() override;
    bool updaterShouldPostponeRelaunch(std::function<void()> relaunch) override;

  private:
    explicit AppUpdates(Services services) : services_(services) {}

    platform::UpdaterController& controller();
    std::shared_ptr<platform::MenuItem> menuItem(std::string title, std::string_view action);
    void setAvailableVersion(std::optional<std::string> version);

    Services services_;
    std::unique_ptr<platform::UpdaterController> controller_;
    std::optional<std::string> availableVersion_;
    ReminderChanged reminderChanged_;
    PostponeRestart postponeRestart_;
};

}  // namespace quorvane
