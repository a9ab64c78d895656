/*
 * Carries the user's menu choices to the update service and the service's events back to the menu
 * and the two callbacks. Every call to the service goes through controller(). An update announced
 * without the user asking sets the waiting version, which retitles the check item the next time
 * the menu is validated and reaches the reminder callback at once; the end of the session clears
 * both.
 */
#include "app/AppUpdates.h"

#include <utility>

namespace quorvane {
namespace {

platform::ControlState stateOf(bool on) {
    return on ? platform::ControlState::on : platform::ControlState::off;
}

}  // namespace

std::shared_ptr<AppUpdates> AppUpdates::make(Services services) {
    return std::shared_ptr<AppUpdates>(new AppUpdates(services));
}

// shared_from_this() needs an owning shared_ptr, so this cannot run from the constructor; make()
// has returned one before anybody can call in.
platform::UpdaterController& AppUpdates::controller() {
    if (!controller_) {
        controller_ = services_.platform.updater.makeStandardController(
            std::weak_ptr<platform::UpdaterDelegate>(shared_from_this()));
    }
    return *controller_;
}

void AppUpdates::startUpdater() {
    controller().startUpdater();
}

// ---------------------------------------------------------------------------------------------
// Menu items

std::shared_ptr<platform::MenuItem> AppUpdates::menuItem(std::string title,
                                                         std::string_view action) {
    auto item =
        services_.platform.userInterface.makeMenuItem(std::move(title), std::string(action), "");
    item->setTarget(std::weak_ptr<platform::MenuTarget>(shared_from_this()));
    return item;
}

void AppUpdates::addMenuItems(platform::Menu& menu) {
    auto& ui = services_.platform.userInterface;
    const StringTable& strings = services_.strings;
    menu.addItem(menuItem(strings.text("update.check"), Action::check));
    auto settings = ui.makeMenu(strings.text("update.settings"));
    settings->addItem(menuItem(strings.text("update.autoCheck"), Action::toggleChecks));
    settings->addItem(menuItem(strings.text("update.autoInstall"), Action::toggleInstall));
    // The holder has an empty action and no target: it only carries the submenu.
    auto holder = ui.makeMenuItem(strings.text("update.settings"), "", "");
    holder->setSubmenu(std::move(settings));
    menu.addItem(std::move(holder));
}

void AppUpdates::check() {
    controller().checkForUpdates();
}

// The updater's own value is read and inverted, with no copy kept here, so the check mark set
// during validation shows the setting in force.
void AppUpdates::toggleChecks() {
    auto& updater = controller();
    updater.setAutomaticallyChecksForUpdates(!updater.automaticallyChecksForUpdates());
}

void AppUpdates::toggleInstall() {
    auto& updater = controller();
    updater.setAutomaticallyDownloadsUpdates(!updater.automaticallyDownloadsUpdates());
}

void AppUpdates::performAction(std::string_view action, platform::MenuItem&) {
    if (action == Action::check) {
        check();
    } else if (action == Action::toggleChecks) {
        toggleChecks();
    } else if (action == Action::toggleInstall) {
        toggleInstall();
    }
}

// Also refreshes the item, so title and state are right as of this call. With "2.1" waiting, the
// check item takes the "update.available" text with 2.1 filled in; with none it goes back to
// "update.check".
bool AppUpdates::validateMenuItem(platform::MenuItem& item) {
    const std::string action = item.action();
    auto& updater = controller();
    if (action == Action::check) {
        item.setTitle(availableVersion_
                          ? services_.strings.format("update.available", {*availableVersion_})
                          : services_.strings.text("update.check"));
        return updater.canCheckForUpdates();
    }
    if (action == Action::toggleChecks) {
        item.setState(stateOf(updater.automaticallyChecksForUpdates()));
        return true;
    }
    // The state is set even when the answer is false, so a disabled item still shows the current
    // setting.
    if (action == Action::toggleInstall) {
        item.setState(stateOf(updater.automaticallyDownloadsUpdates()));
        return updater.allowsAutomaticUpdates();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The service's questions and notices

bool AppUpdates::standardUserDriverShouldHandleShowingScheduledUpdate(const platform::UpdateItem&,
                                                                      bool immediateFocus) {
    return immediateFocus;
}

void AppUpdates::standardUserDriverWillHandleShowingUpdate(const platform::UpdateItem& update,
                                                           platform::UpdateUserState state) {
    // The user who asked sees it in the service's window; only an unasked find needs a reminder.
    if (!state.userInitiated) {
        setAvailableVersion(update.displayVersion);
    }
}

void AppUpdates::updaterWillEndUpdateSession() {
    setAvailableVersion(std::nullopt);
}

// Without a callback the answer is false and the relaunch is not held. The closure is moved into
// the callback, so one that answers true has the only copy kept on this side.
bool AppUpdates::updaterShouldPostponeRelaunch(std::function<void()> relaunch) {
    return postponeRestart_ && postponeRestart_(std::move(relaunch));
}

// Stored before the callback runs, so a callback that reads availableVersion() sees the value it
// was given. It is called on every set, even when nothing changed.
void AppUpdates::setAvailableVersion(std::optional<std::string> version) {
    availableVersion_ = std::move(version);
    if (reminderChanged_) {
        reminderChanged_(availableVersion_);
    }
}

}  // namespace quorvane
