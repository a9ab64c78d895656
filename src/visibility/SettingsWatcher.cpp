/*
 * Checks the invocation, subscribes to workspace notifications, reports on standard output that it
 * watches, then leaves a one-byte read of standard input to the worker queue. Back on the loop,
 * decide() combines what the read gave with the takenOver flag the observers set, and stores the
 * result in outcome_. That member is also the end condition of runIfRequested(), so each path must
 * set it or start the wait that leads to decide(). matchingApplication() runs both before watching
 * and again just before the instance is ended, since the instance may have changed in between.
 */
#include "visibility/SettingsWatcher.h"

#include <filesystem>

#include "base/TaskHandle.h"
#include "visibility/SettingsApplication.h"
#include "visibility/StandardizedPath.h"

namespace quorvane {
namespace {

using platform::RunningApplication;
using platform::WorkspaceNotification;

// What reading the owner's pipe gave.
enum class OwnerSignal { released, gone, unreadable };

}  // namespace

SettingsWatcher::~SettingsWatcher() = default;

std::optional<SettingsWatcher::Outcome> SettingsWatcher::runIfRequested(
    std::span<const std::string_view> arguments, Services services) {
    if (!WatcherArguments::isRequested(arguments)) {
        return std::nullopt;
    }
    SettingsWatcher watcher(services);
    watcher.start(arguments);
    // A refusal has set the outcome inside start() already. Otherwise the loop must turn here, for
    // the notifications and for waitForOwner() to resume.
    services.loop.runUntil([&watcher] { return watcher.outcome().has_value(); });
    return watcher.outcome();
}

std::optional<RunningApplication> SettingsWatcher::matchingApplication(
    platform::Workspace& workspace, std::int32_t pid, double timestamp) {
    const auto application = workspace.runningApplication(pid);
    // The process identifier is not enough, as the system may give it to a new process later: the
    // launch time tells the two apart. Paths are standardised first, so a bundle path ending in
    // "System Settings.app/" still equals the constant without the slash.
    if (!application || application->isTerminated ||
        application->bundleIdentifier != settingsApplication::bundleIdentifier ||
        !application->bundleURL ||
        standardizedPath(*application->bundleURL) != settingsApplication::bundlePath ||
        !application->executableURL ||
        standardizedPath(*application->executableURL) != settingsApplication::executablePath ||
        workspace.processPath(pid) != settingsApplication::executablePath ||
        application->launchDate != timestamp) {
        return std::nullopt;
    }
    return application;
}

void SettingsWatcher::start(std::span<const std::string_view> arguments) {
    if (const auto refusal = validate(arguments)) {
        outcome_ = *refusal;
        return;
    }
    // Subscribes before the ready byte goes out, so a takeover right after the owner learns of the
    // watch is not missed.
    observe();
    if (!writeReady()) {
        state_.reset();
        outcome_ = WatcherRefusal::output;
        return;
    }
    waiting_ = startTask(services_.loop, waitForOwner(*this));
}

std::optional<WatcherRefusal> SettingsWatcher::validate(
    std::span<const std::string_view> arguments) {
    platform::Processes& processes = services_.processes;
    platform::Workspace& workspace = services_.workspace;
    const std::int32_t self = processes.processIdentifier();
    const auto parsed =
        WatcherArguments::parse(arguments, processes.parentProcessIdentifier(), self);
    if (const auto* refusal = std::get_if<WatcherRefusal>(&parsed)) {
        return *refusal;
    }
    arguments_ = std::get<WatcherArguments>(parsed);
    // The owner is a copy of this very program.
    const auto ownerPath = workspace.processPath(arguments_.owner);
    // Two absent paths would compare equal, hence the separate test for the owner's.
    if (!ownerPath || ownerPath != workspace.processPath(self)) {
        return WatcherRefusal::executable;
    }
    if (!processes.isPipe(platform::Processes::standardInput)) {
        return WatcherRefusal::standardInput;
    }
    const auto instance =
        matchingApplication(workspace, arguments_.settings, arguments_.launchTime);
    if (!instance || !instance->isHidden || instance->isActive) {
        return WatcherRefusal::instance;
    }
    return std::nullopt;
}

void SettingsWatcher::observe() {
    state_.emplace();
    for (const auto notification : {WorkspaceNotification::didActivateApplication,
                                    WorkspaceNotification::didUnhideApplication}) {
        state_->observers.push_back(services_.workspace.observe(
            notification, [this](const RunningApplication& application) {
                // The flag is never cleared while watching, so hiding the instance again does not
                // undo a takeover.
                if (state_ && application.processIdentifier == arguments_.settings) {
                    state_->takenOver = true;
                }
            }));
    }
}

bool SettingsWatcher::writeReady() {
    platform::Processes& processes = services_.processes;
    // Without this, writing to a pipe whose reader has closed would raise SIGPIPE, which by
    // default ends the process.
    if (!processes.setNoSigPipe(platform::Processes::standardOutput)) {
        return false;
    }
    // An owner that stopped waiting has released the instance already: what it wrote on the
    // pipe decides, not whether this write arrived.
    const std::uint8_t ready = settingsApplication::readyByte;
    while (processes.write(platform::Processes::standardOutput, {&ready, 1}).interrupted()) {
    }
    return true;
}

Task<void> SettingsWatcher::waitForOwner(SettingsWatcher& watcher) {
    platform::Processes& processes = watcher.services_.processes;
    auto readOneByte = [&processes] {
        std::uint8_t byte = 0;
        while (true) {
            const auto read = processes.read(platform::Processes::standardInput, {&byte, 1});
            if (read.interrupted()) {
                continue;
            }
            if (read.failed()) {
                return OwnerSignal::unreadable;
            }
            // A read of zero bytes is end of file; one byte, whatever its value, is a release.
            return read.count == 0 ? OwnerSignal::gone : OwnerSignal::released;
        }
    };
    // The read blocks until the owner writes or goes, so it runs off the loop, which stays free
    // for notifications. An unreadable pipe becomes decide(false, false), which never ends the
    // instance.
    const OwnerSignal signal = co_await watcher.services_.queue.run(readOneByte);
    watcher.decide(signal == OwnerSignal::released, signal == OwnerSignal::gone);
}

void SettingsWatcher::decide(bool released, bool ownerGone) {
    if (!released) {
        // What the user did just before the owner went may not have been announced yet.
        services_.workspace.deliverPendingNotifications();
    }
    Decision decision = Decision::leftAlone;
    if (released) {
        decision = Decision::released;
    } else if (state_ && state_->takenOver) {
        decision = Decision::takenOver;
    } else if (ownerGone) {
        platform::Workspace& workspace = services_.workspace;
        const auto instance =
            matchingApplication(workspace, arguments_.settings, arguments_.launchTime);
        const auto frontmost = workspace.frontmostApplication();
        const bool frontmostIsInstance =
            frontmost && frontmost->processIdentifier == arguments_.settings;
        // The request to quit comes last, once the other checks have held; if it fails, the
        // decision stays leftAlone.
        if (instance && instance->isHidden && !instance->isActive && !frontmostIsInstance &&
            workspace.terminate(arguments_.settings)) {
            decision = Decision::terminated;
        }
    }
    state_.reset();
    outcome_ = decision;
}

}  // namespace quorvane
