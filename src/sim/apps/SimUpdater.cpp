/*
 * Runs update cycles from timers on the run loop, with the state held in started_, checkTimer_,
 * found_, prompted_ and relaunchHeld_. The scheduled timer, checkForUpdates() or checkNow() leads
 * to beginCheck(), whose own timer leads to finishCheck() and, when the feed offers a version, to
 * showFound(). From the prompt, dismissPrompt() ends the cycle and installUpdate() goes on to
 * relaunch(), at once or when the delegate allows it. Installing writes the version to a file that
 * offeredUpdate() reads back, which keeps the same version from being offered again.
 */
#include "sim/apps/SimUpdater.h"

#include <chrono>
#include <system_error>

#include "base/FileContents.h"
#include "base/PropertyList.h"
#include "sim/UserActionError.h"

namespace quorvane::sim {
namespace {

// Takes seconds, with fractions: 1.5 becomes 1500 milliseconds. What is finer than a tick of
// Duration is cut off, not rounded.
Duration updaterDelay(double value) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(value));
}

// What the application holds: every call goes to the service while it is the current one.
class StandardController final : public platform::UpdaterController {
  public:
    explicit StandardController(SimUpdater& updater) : updater_(updater) {}
    ~StandardController() override { updater_.controllerGone(this); }

    void startUpdater() override { updater_.start(); }
    void checkForUpdates() override { updater_.checkForUpdates(); }
    bool canCheckForUpdates() const override { return updater_.canCheckForUpdates(); }
    bool automaticallyChecksForUpdates() const override {
        return updater_.automaticallyChecksForUpdates();
    }
    void setAutomaticallyChecksForUpdates(bool on) override {
        updater_.setAutomaticallyChecksForUpdates(on);
    }
    bool automaticallyDownloadsUpdates() const override {
        return updater_.automaticallyDownloadsUpdates();
    }
    void setAutomaticallyDownloadsUpdates(bool on) override {
        updater_.setAutomaticallyDownloadsUpdates(on);
    }
    bool allowsAutomaticUpdates() const override { return updater_.allowsAutomaticUpdates(); }

  private:
    SimUpdater& updater_;
};

}  // namespace

SimUpdater::SimUpdater(Services services, ScenarioUpdates feed)
    : services_(std::move(services)), feed_(std::move(feed)) {}

std::unique_ptr<platform::UpdaterController> SimUpdater::makeStandardController(
    std::weak_ptr<platform::UpdaterDelegate> delegate) {
    // A new standard controller is a new updater: not started, whatever the one before did.
    cancelTimers();
    started_ = false;
    auto controller = std::make_unique<StandardController>(*this);
    // Kept only to be compared in controllerGone(), not to be called; the caller owns the
    // controller.
    controller_ = controller.get();
    delegate_ = std::move(delegate);
    return controller;
}

void SimUpdater::controllerGone(const platform::UpdaterController* controller) {
    // A replaced controller can be destroyed after its successor was made, as when the caller
    // assigns the new pointer over the old one. Its end must not cancel the successor's timers or
    // drop its delegate.
    if (controller != controller_) {
        return;
    }
    controller_ = nullptr;
    delegate_.reset();
    cancelTimers();
}

void SimUpdater::cancelTimers() {
    if (scheduledTimer_) {
        services_.loop.cancelTimer(*std::exchange(scheduledTimer_, std::nullopt));
    }
    if (checkTimer_) {
        services_.loop.cancelTimer(*std::exchange(checkTimer_, std::nullopt));
    }
}

// ---------------------------------------------------------------------------------------------
// Settings

bool SimUpdater::setting(std::string_view key, bool fallback) const {
    const auto value = services_.defaults.object(key);
    // A stored value that is not a boolean counts as absent and gives the fallback.
    return value && value->isBoolean() ? value->boolean() : fallback;
}

bool SimUpdater::automaticallyChecksForUpdates() const {
    return setting(automaticChecksKey, feed_.automaticChecks);
}

void SimUpdater::setAutomaticallyChecksForUpdates(bool on) {
    services_.defaults.set(automaticChecksKey, PropertyList(on));
}

bool SimUpdater::automaticallyDownloadsUpdates() const {
    // Permission comes first: a stored true still reads as false where automatic updates are not
    // allowed.
    return allowsAutomaticUpdates() && setting(automaticDownloadsKey, feed_.automaticDownloads);
}

void SimUpdater::setAutomaticallyDownloadsUpdates(bool on) {
    // As the real service does, the setting cannot be turned on where it is not allowed.
    if (!allowsAutomaticUpdates()) {
        return;
    }
    services_.defaults.set(automaticDownloadsKey, PropertyList(on));
}

// ---------------------------------------------------------------------------------------------
// Checks

void SimUpdater::start() {
    if (started_) {
        return;
    }
    // Set even when the feed schedules nothing, since checks asked for by the user need a started
    // updater too.
    started_ = true;
    if (!feed_.scheduledCheckAfter) {
        return;
    }
    scheduledTimer_ = services_.loop.postDelayed(updaterDelay(*feed_.scheduledCheckAfter), [this] {
        scheduledTimer_.reset();
        // Read when the timer fires, so turning automatic checks off during the wait prevents the
        // check.
        if (automaticallyChecksForUpdates()) {
            beginCheck(Origin::scheduled);
        }
    });
}

bool SimUpdater::canCheckForUpdates() const {
    // An update already found does not count against it: checkForUpdates() must get through to
    // show that one again.
    return started_ && !isChecking() && !relaunchHeld_;
}

void SimUpdater::checkForUpdates() {
    if (!canCheckForUpdates()) {
        return;
    }
    // The update of the open cycle is shown again rather than looked for anew.
    if (found_) {
        // Passed as the user's request, so the prompt opens even if the delegate declined it for
        // the scheduled find.
        showFound(*found_, Origin::user);
        return;
    }
    beginCheck(Origin::user);
}

void SimUpdater::checkNow() {
    if (!started_) {
        throw UserActionError("no update check is scheduled: the updater has not started");
    }
    if (!automaticallyChecksForUpdates()) {
        throw UserActionError("no update check is scheduled: automatic checks are off");
    }
    // found_ is tested separately because canCheckForUpdates() stays true while a found update is
    // waiting.
    if (!canCheckForUpdates() || found_) {
        throw UserActionError("no update check is scheduled: an update cycle is under way");
    }
    // This check takes the place of the pending scheduled one, which would otherwise run as well.
    if (scheduledTimer_) {
        services_.loop.cancelTimer(*std::exchange(scheduledTimer_, std::nullopt));
    }
    beginCheck(Origin::scheduled);
}

void SimUpdater::beginCheck(Origin origin) {
    checkTimer_ = services_.loop.postDelayed(updaterDelay(feed_.checkDuration), [this, origin] {
        // isChecking() is read from this timer, so it is cleared first; delegate calls made from
        // finishCheck() then see the check as over.
        checkTimer_.reset();
        finishCheck(origin);
    });
}

std::optional<std::string> SimUpdater::offeredUpdate() const {
    // Versions are compared for equality, not order: with 2.1 installed, a feed announcing 2.0 is
    // still offered. With nothing installed, the announced version is offered.
    if (!feed_.available || installedVersion() == feed_.available) {
        return std::nullopt;
    }
    return feed_.available;
}

void SimUpdater::finishCheck(Origin origin) {
    const auto update = offeredUpdate();
    if (!update) {
        endCycle();
        return;
    }
    found_ = update;
    showFound(*update, origin);
}

void SimUpdater::showFound(const std::string& version, Origin origin) {
    const auto delegate = delegate_.lock();
    const platform::UpdateItem item{version};
    // Stays true unless a scheduled find meets a delegate that supports gentle reminders and
    // declines. In that case found_ is set but prompted_ is not, so there is no prompt to dismiss
    // or install from until the user asks for a check.
    bool shown = true;
    if (origin == Origin::scheduled && delegate &&
        delegate->supportsGentleScheduledUpdateReminders()) {
        shown = delegate->standardUserDriverShouldHandleShowingScheduledUpdate(
            item, services_.application.isActive());
    }
    if (shown) {
        prompted_ = version;
    }
    if (delegate) {
        delegate->standardUserDriverWillHandleShowingUpdate(
            item, platform::UpdateUserState{.userInitiated = origin == Origin::user});
    }
}

void SimUpdater::endCycle() {
    // Cleared before the delegate is told, so its callback finds no cycle open.
    found_.reset();
    prompted_.reset();
    if (const auto delegate = delegate_.lock()) {
        delegate->updaterWillEndUpdateSession();
    }
}

// ---------------------------------------------------------------------------------------------
// The prompt

void SimUpdater::dismissPrompt() {
    if (!prompted_) {
        throw UserActionError("no update prompt is open");
    }
    endCycle();
}

void SimUpdater::installUpdate() {
    if (!prompted_) {
        throw UserActionError("no update prompt is open to install from");
    }
    // The prompt closes here, while found_ stays until relaunch() ends the cycle. The version is
    // copied out because the action below may run much later.
    const std::string version = *std::exchange(prompted_, std::nullopt);
    std::weak_ptr<const int> alive = alive_;
    auto relaunchNow = [this, alive, version] {
        // The flag makes a repeated call harmless: relaunch() clears it, so a second call does
        // nothing.
        if (alive.lock() && relaunchHeld_) {
            relaunch(version);
        }
    };
    // Set before the delegate is asked, because the action handed to it does nothing while the
    // flag is false.
    relaunchHeld_ = true;
    const auto delegate = delegate_.lock();
    if (delegate && delegate->updaterShouldPostponeRelaunch(relaunchNow)) {
        return;
    }
    relaunch(version);
}

void SimUpdater::relaunch(const std::string& version) {
    relaunchHeld_ = false;
    // Recorded before the application is asked to terminate, so the version is on disk by the time
    // a new instance looks for it. The cycle also ends first, while the delegate can still be
    // told.
    recordInstalled(version);
    endCycle();
    services_.application.terminate();
    // The installer starts the new version once this one has gone; an application that stays
    // finds the update installed at its next launch.
    if (!services_.application.isTerminated()) {
        return;
    }
    platform::OpenConfiguration configuration;
    configuration.createsNewApplicationInstance = true;
    // Nothing waits for the answer: this instance has ended.
    auto launched = services_.launcher.openApplication(services_.systemInfo.mainBundlePath(),
                                                       std::move(configuration));
}

std::filesystem::path SimUpdater::installedFile() const {
    const std::string bundle =
        services_.systemInfo.mainBundleIdentifier().value_or("com.quorvane.Quorvane");
    return services_.home / "Library" / "Application Support" / bundle / "InstalledUpdate";
}

void SimUpdater::recordInstalled(const std::string& version) {
    std::error_code error;
    // A failure here is not examined: without the folder the write below fails, and that is
    // caught.
    std::filesystem::create_directories(installedFile().parent_path(), error);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(version.data());
    try {
        // Writes the bare characters, three bytes for "2.0", with no line end; an added one would
        // make offeredUpdate() see a different version.
        replaceFileContents(installedFile(), {bytes, version.size()});
    } catch (const FileReplacementError&) {
        // The new instance then offers the update again, as after an installation that failed.
    }
}

std::optional<std::string> SimUpdater::installedVersion() const {
    std::error_code error;
    // Read from disk at each call, so an installation recorded by an earlier process counts too.
    return readFileContents(installedFile(), error);
}

std::string SimUpdater::transcript() const {
    // Empty also while a found update is held back from the prompt, or once its installation has
    // begun.
    if (!prompted_) {
        return {};
    }
    return "update prompt \"" + *prompted_ + "\" is available\n";
}

}  // namespace quorvane::sim
