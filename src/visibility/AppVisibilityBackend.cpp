/*
 * Starts a separate Settings process, tracks whether it still belongs to the backend, and reads or
 * presses switches in it. A call to prepare() runs a task through createAndPrepare(),
 * launchHiddenInstance() and takeOwnership(), while a Preparation carries the outcome to the
 * callers that wait. Reading and setting a switch begin with validateOwnership(), which gives the
 * instance up as soon as it looks like the user's. Long operations suspend, so they remember
 * generation_ as a token and compare it after waiting. Everything ends in close(), which outdates
 * those tokens, settles a running preparation and decides whether the process is terminated.
 */
#include "visibility/AppVisibilityBackend.h"

#include <filesystem>
#include <functional>

#include "base/AsyncResult.h"
#include "base/CheckCancellation.h"
#include "base/FlagScope.h"
#include "base/Sleep.h"
#include "base/TaskHandle.h"
#include "base/WeakCallback.h"
#include "visibility/AppHeadings.h"
#include "visibility/BackendError.h"
#include "visibility/SettingsApplication.h"
#include "visibility/StandardizedPath.h"

namespace quorvane {
namespace {

using platform::RunningApplication;
using platform::WorkspaceNotification;

bool isSettings(const RunningApplication& application) {
    return application.bundleIdentifier == settingsApplication::bundleIdentifier;
}

// Whether the launch answered with a new instance of Settings itself: an instance that ran
// before, or anything but Settings, is the user's.
bool isLaunchedInstance(const RunningApplication& opened, const std::set<std::int32_t>& existing) {
    // The process identifiers in `existing` were collected before the launch. With {412}
    // collected, an answer of 412 is refused even if it is Settings, and 498 passes when its
    // bundle path matches too.
    return !existing.contains(opened.processIdentifier) && isSettings(opened) && opened.bundleURL &&
           standardizedPath(*opened.bundleURL) == settingsApplication::bundlePath;
}

// Ends an instance launched for a preparation that will not own it, unless the user has it:
// brought forward, active or in front. Having just arrived, it may not have hidden itself yet.
void endUnowned(platform::Workspace& workspace, const std::set<std::int32_t>& userControlled,
                std::int32_t pid) {
    // Looked up again by pid, because the state delivered with the launch may be out of date by
    // now.
    const auto instance = workspace.runningApplication(pid);
    if (!instance || instance->isTerminated || instance->isActive || userControlled.contains(pid)) {
        return;
    }
    const auto frontmost = workspace.frontmostApplication();
    if (frontmost && frontmost->processIdentifier == pid) {
        return;
    }
    workspace.terminate(pid);
}

}  // namespace

// One run of createAndPrepare, and everyone waiting for its outcome.
class AppVisibilityBackend::Preparation {
  public:
    Preparation() = default;
    Preparation(const Preparation&) = delete;
    Preparation& operator=(const Preparation&) = delete;
    // Waiters still listed when the last reference goes end with `cancelled` instead of waiting
    // forever. After an earlier finish() this does nothing.
    ~Preparation() { finish(std::make_exception_ptr(BackendError(BackendError::Case::cancelled))); }

    // The first outcome counts; it reaches every waiter.
    void finish(std::exception_ptr failure) {
        if (finished_) {
            return;
        }
        // The outcome is recorded and the list emptied before anyone is told, so a waiter that
        // calls wait() or finish() during delivery meets the final state and cannot alter the list
        // being walked. A null failure means success.
        finished_ = true;
        failure_ = failure;
        for (const AsyncCompleter<void>& waiter : std::exchange(waiters_, {})) {
            deliver(waiter);
        }
    }

    // A wait that ends with the outcome, or at once when the waiting task is cancelled.
    AsyncResult<void> wait() {
        auto [result, completer] = makeAsyncResult<void>(EndsOnCancel::yes);
        if (finished_) {
            deliver(completer);
        } else {
            waiters_.push_back(completer);
        }
        return std::move(result);
    }

  private:
    void deliver(const AsyncCompleter<void>& waiter) const {
        if (failure_) {
            waiter.fail(failure_);
        } else {
            waiter.succeed();
        }
    }

    bool finished_ = false;
    std::exception_ptr failure_;
    std::vector<AsyncCompleter<void>> waiters_;
};

std::shared_ptr<AppVisibilityBackend> AppVisibilityBackend::create(
    RunLoop& loop, const platform::Platform& platform) {
    // The constructor is private, so std::make_shared cannot reach it. Observing is a separate
    // step because shared_from_this() works only once a shared_ptr owns the object.
    std::shared_ptr<AppVisibilityBackend> backend(new AppVisibilityBackend(loop, platform));
    backend->observeWorkspace();
    return backend;
}

AppVisibilityBackend::AppVisibilityBackend(RunLoop& loop, const platform::Platform& platform)
    : loop_(loop),
      platform_(platform),
      switches_(platform.accessibility, loop.clock(), AppHeadings::read(platform.files)) {}

AppVisibilityBackend::~AppVisibilityBackend() {
    // Notifications stop first; close() then releases the watcher, answers waiters and ends the
    // instance under its usual conditions.
    observers_.clear();
    close();
}

void AppVisibilityBackend::observeWorkspace() {
    for (const auto notification : {WorkspaceNotification::didActivateApplication,
                                    WorkspaceNotification::didUnhideApplication}) {
        observers_.push_back(platform_.workspace.observe(
            notification, weakly(shared_from_this(), [](AppVisibilityBackend& backend,
                                                        const RunningApplication& application) {
                backend.userBroughtForward(application);
            })));
    }
}

void AppVisibilityBackend::userBroughtForward(const RunningApplication& application) {
    if (!isSettings(application)) {
        return;
    }
    // Recorded for any Settings process, not just the owned one: the user may bring a new instance
    // forward before its launch has answered and owned_ is set. endUnowned() and close() consult
    // this set.
    userControlledSettingsPIDs_->insert(application.processIdentifier);
    if (owned_ == application.processIdentifier) {
        relinquish();
    }
}

// ---------------------------------------------------------------------------------------------
// Preparing

Task<void> AppVisibilityBackend::prepare() {
    if (!platform_.accessibility.isProcessTrusted()) {
        throw BackendError(BackendError::Case::permission);
    }
    if (preparation_) {
        // The local copy keeps the Preparation alive during the wait, since the field is cleared
        // when the run ends or is dropped. A joining caller gets the same outcome as the first.
        const auto running = preparation_;
        co_await running->wait();
        co_return;
    }
    if (const auto instance = ownedApplication();
        instance && !relinquished_ && instance->isHidden) {
        // A hidden instance that turns out to be the user's makes this call fail with `takenOver`;
        // no replacement is started here. The next prepare() finds relinquished_ set, skips this
        // branch and launches anew.
        validateOwnership();
        switches_.ensureRows(*owned_);
        co_return;
    }
    // What is still recorded here has exited, was relinquished or is no longer hidden. It is
    // cleared before the token is read, because close() increments generation_ and would outdate a
    // token taken earlier.
    if (owned_) {
        close();
    }
    const std::uint64_t token = generation_;
    auto preparation = std::make_shared<Preparation>();
    // Stored before the task starts, so that runPreparation() can recognise its own run and a
    // second prepare() joins it.
    preparation_ = preparation;
    preparationTask_ = startTask(loop_, runPreparation(*this, token, preparation));
    co_await preparation->wait();
}

// Takes the backend by reference, so a running preparation does not keep it alive. The destructor
// cancels the task through close().
Task<void> AppVisibilityBackend::runPreparation(AppVisibilityBackend& backend, std::uint64_t token,
                                                std::shared_ptr<Preparation> preparation) {
    std::exception_ptr failure;
    try {
        co_await backend.createAndPrepare(token, preparation);
    } catch (...) {
        failure = std::current_exception();
    }
    // Does nothing when createAndPrepare() has already delivered its failure.
    preparation->finish(failure);
    // Done: the field is cleared unless a close() replaced what it holds.
    if (backend.generation_ == token && backend.preparation_ == preparation) {
        backend.preparation_.reset();
        backend.preparationTask_ = TaskHandle();
    }
}

Task<void> AppVisibilityBackend::createAndPrepare(std::uint64_t token,
                                                  std::shared_ptr<Preparation> preparation) {
    const RunningApplication instance = co_await launchHiddenInstance();
    // A close() during the launch could not end this instance, because owned_ was not set yet. It
    // is therefore ended here, before anything is recorded.
    if (generation_ != token || isTaskCancelled()) {
        endUnowned(platform_.workspace, *userControlledSettingsPIDs_, instance.processIdentifier);
        throw BackendError(BackendError::Case::cancelled);
    }
    owned_ = instance.processIdentifier;
    // Lets close() end the instance although it has not hidden itself yet.
    launching_ = true;
    relinquished_ = false;
    std::exception_ptr failure;
    try {
        co_await takeOwnership(token);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    // What this preparation started is closed; its waiters learn why first.
    if (generation_ == token) {
        preparation->finish(failure);
        close();
    }
    std::rethrow_exception(failure);
}

Task<RunningApplication> AppVisibilityBackend::launchHiddenInstance() {
    std::set<std::int32_t> existing;
    for (const RunningApplication& application : platform_.workspace.runningApplications()) {
        if (isSettings(application)) {
            existing.insert(application.processIdentifier);
        }
    }
    std::vector<std::string> urls{std::string(settingsApplication::paneURL)};
    auto launch =
        platform_.launcher.openURLs(std::move(urls), std::string(settingsApplication::bundlePath),
                                    settingsApplication::hiddenInstanceConfiguration);
    // Should this preparation be gone when the instance arrives (closed, or the backend
    // destroyed), nobody would own it: it is ended where it arrives, on the loop.
    std::function<void(std::optional<RunningApplication>)> endArrival =
        [&workspace = platform_.workspace, existing,
         userControlled = userControlledSettingsPIDs_](std::optional<RunningApplication> arrived) {
            // Works on captured values and not on the backend, which may be gone by then. The set
            // of user-controlled processes is shared, so activations recorded after the launch
            // began still count.
            if (arrived && isLaunchedInstance(*arrived, existing)) {
                endUnowned(workspace, *userControlled, arrived->processIdentifier);
            }
        };
    // Registered before the wait begins, so that a cancellation during the wait is covered.
    launch.whenUnclaimed(std::move(endArrival));
    const auto opened = co_await launch;
    if (!opened || !isLaunchedInstance(*opened, existing)) {
        throw BackendError(BackendError::Case::launch);
    }
    co_return *opened;
}

Task<void> AppVisibilityBackend::takeOwnership(std::uint64_t token) {
    Clock& clock = loop_.clock();
    const TimePoint hiddenDeadline = clock.now() + hiddenWait;
    // None of the exits from this loop is a verdict; validateOwnership() below gives it. An
    // instance that has gone yields `notPrepared`, one that became active or is still visible
    // after 3 seconds yields `takenOver`.
    while (true) {
        const auto instance = ownedApplication();
        if (!instance || instance->isHidden || instance->isActive || relinquished_ ||
            clock.now() >= hiddenDeadline) {
            break;
        }
        checkGeneration(token);
        co_await sleep(hiddenPoll);
    }
    // From here on a visible instance counts as the user's, and close() leaves it running.
    launching_ = false;
    checkGeneration(token);
    const RunningApplication owned = validateOwnership();
    lifetime_ = std::make_unique<SettingsLifetime>(
        owned, SettingsLifetime::Services{platform_.processes, platform_.systemInfo});
    const TimePoint switchesDeadline = clock.now() + switchesWait;
    while (true) {
        // Checked only between attempts: a walk begun 9.9 seconds in may finish later and still
        // succeed, but if it fails, the next turn throws.
        if (clock.now() > switchesDeadline) {
            throw BackendError(BackendError::Case::structure);
        }
        checkGeneration(token);
        validateOwnership();
        try {
            switches_.refreshRows(*owned_);
            // The walk can take seconds, in which the user may have brought the instance forward.
            // The rows are then forgotten and `takenOver` leaves through the catch below.
            validateOwnership();
            co_return;
        } catch (const BackendError& error) {
            // Only `structure` is retried, as the pane may not have its switches yet. Lost
            // permission or ownership does not improve by waiting.
            if (error.which() != BackendError::Case::structure) {
                throw;
            }
        }
        co_await sleep(switchesRetry);
    }
}

void AppVisibilityBackend::checkGeneration(std::uint64_t token) const {
    if (generation_ != token || isTaskCancelled()) {
        throw BackendError(BackendError::Case::cancelled);
    }
}

// ---------------------------------------------------------------------------------------------
// Ownership

std::optional<RunningApplication> AppVisibilityBackend::ownedApplication() {
    if (!owned_) {
        return std::nullopt;
    }
    auto instance = platform_.workspace.runningApplication(*owned_);
    // owned_ stays set when the process has gone, so prepare() still sees that there is something
    // to clear.
    if (!instance || instance->isTerminated) {
        return std::nullopt;
    }
    return instance;
}

bool AppVisibilityBackend::isFrontmost(std::int32_t pid) {
    const auto frontmost = platform_.workspace.frontmostApplication();
    return frontmost && frontmost->processIdentifier == pid;
}

RunningApplication AppVisibilityBackend::validateOwnership() {
    if (!platform_.accessibility.isProcessTrusted()) {
        throw BackendError(BackendError::Case::permission);
    }
    const auto instance = ownedApplication();
    if (!instance) {
        throw BackendError(BackendError::Case::notPrepared);
    }
    const std::int32_t pid = instance->processIdentifier;
    // An instance that is merely visible fails too, even without an activation having been
    // reported. Missing permission and a vanished process throw earlier and do not relinquish.
    if (!relinquished_ && !userControlledSettingsPIDs_->contains(pid) && instance->isHidden &&
        !instance->isActive && !isFrontmost(pid)) {
        return *instance;
    }
    relinquish();
    throw BackendError(BackendError::Case::takenOver);
}

void AppVisibilityBackend::relinquish() {
    if (lifetime_) {
        lifetime_->release();
        lifetime_.reset();
    }
    // owned_ is kept, so the process can still be reported until close() clears it. The flag makes
    // close() leave it running.
    relinquished_ = true;
    switches_.forgetRows();
}

void AppVisibilityBackend::dropPreparation() {
    // Freed at once: a launch it still waits for ends its instance where it arrives.
    preparationTask_.cancel();
    preparationTask_ = TaskHandle();
    // Emptied before the waiters are told, so one that calls prepare() in response does not join
    // the dropped run.
    auto preparation = std::move(preparation_);
    if (preparation) {
        preparation->finish(std::make_exception_ptr(BackendError(BackendError::Case::cancelled)));
    }
}

void AppVisibilityBackend::close() {
    if (lifetime_) {
        lifetime_->release();
        lifetime_.reset();
    }
    // Incremented first, so that work resumed by the steps below already finds its token outdated.
    ++generation_;
    dropPreparation();
    // Both the lookup and the decision to terminate need owned_, launching_ and relinquished_ as
    // they were, so they come before the resets.
    const auto instance = ownedApplication();
    // Until it has hidden itself, an instance shown by itself is still launching, not the user's.
    const bool terminate = !relinquished_ && instance &&
                           (instance->isHidden || (launching_ && !instance->isActive)) &&
                           !userControlledSettingsPIDs_->contains(instance->processIdentifier) &&
                           !isFrontmost(instance->processIdentifier);
    owned_.reset();
    launching_ = false;
    switches_.forget();
    relinquished_ = false;
    if (terminate) {
        platform_.workspace.terminate(instance->processIdentifier);
    }
}

// ---------------------------------------------------------------------------------------------
// Switches

std::set<std::string> AppVisibilityBackend::availableLabels() {
    try {
        // Any ownership or permission error becomes an empty set. The labels are those of the last
        // walk; the pane is not read again here.
        validateOwnership();
    } catch (const BackendError&) {
        return {};
    }
    std::set<std::string> labels;
    for (const auto& [label, row] : switches_.rows()) {
        labels.insert(label);
    }
    return labels;
}

const std::set<std::string>& AppVisibilityBackend::ambiguousLabels() const {
    return switches_.ambiguousLabels();
}

bool AppVisibilityBackend::isAllowed(const std::string& label) {
    validateOwnership();
    const auto row = switches_.currentRow(*owned_, label);
    return switches_.read(row.control);
}

Task<void> AppVisibilityBackend::setAllowed(bool allowed, std::string label) {
    if (changing_ || preparation_) {
        throw BackendError(BackendError::Case::busy);
    }
    // Set before the first suspension, so a second change arriving while this one sleeps is
    // refused.
    const FlagScope changing(changing_);
    const std::uint64_t token = generation_;
    validateOwnership();
    const auto row = switches_.currentRow(*owned_, label);
    // A press toggles the switch, so pressing one that is already on, with true requested, would
    // turn it off.
    if (switches_.read(row.control) == allowed) {
        co_return;
    }
    if (!switches_.isEnabled(row.control)) {
        throw BackendError(BackendError::Case::unreadable);
    }
    // The reads above may have blocked, so cancellation and ownership are checked once more right
    // before the press.
    checkCancellation();
    validateOwnership();
    // What the press answers does not matter: only the switch's state does.
    platform_.accessibility.performAction(row.control, platform::ax::press);
    Clock& clock = loop_.clock();
    const TimePoint deadline = clock.now() + changeWait;
    while (true) {
        if (clock.now() > deadline) {
            throw BackendError(BackendError::Case::unverified);
        }
        checkGeneration(token);
        // Outside the try below, so losing the instance ends the wait at once.
        validateOwnership();
        bool confirmed = false;
        try {
            // A failed read counts as not confirmed yet and is repeated every 0.1 seconds. If
            // reads keep failing for more than 3 seconds, the result is `unverified`.
            confirmed = switches_.read(row.control) == allowed;
        } catch (const BackendError&) {
        }
        if (confirmed) {
            co_return;
        }
        co_await sleep(changePoll);
    }
}

}  // namespace quorvane
