#include "sim/apps/ProcessManager.h"

#include <csignal>

namespace quorvane::sim {

using platform::WorkspaceNotification;

std::int32_t ProcessManager::launch(const ScenarioApplication& described, ProcessRole role) {
    ApplicationState& application = applications_.add(described, role);
    for (const ScenarioExtra& extra : described.extras) {
        menuBar_.addExtra(application, extra);
    }
    applications_.announce(WorkspaceNotification::didLaunchApplication, application);
    // Its extras join the bar at the left end when it is laid out next.
    menuBar_.setNeedsLayout();
    return application.pid;
}

std::int32_t ProcessManager::start(const ScenarioApplication& described) {
    // Only a requested identifier is checked; without one the registry assigns it. 0 can mean
    // refusal because valid identifiers start at 1.
    if (described.processIdentifier && !applications_.isAvailable(*described.processIdentifier)) {
        return 0;
    }
    const std::int32_t pid = launch(described, ProcessRole::other);
    if (described.frontmost) {
        activate(pid);
    }
    return pid;
}

std::int32_t ProcessManager::startProcess(const ScenarioApplication& described) {
    const auto termination = described.refusesTermination ? ChildProcesses::Termination::ignored
                                                          : ChildProcesses::Termination::honoured;
    auto started = startChild(described.name.value_or("Application"), termination);
    if (!started) {
        return 0;
    }
    ScenarioApplication withPid = described;
    withPid.processIdentifier = started->pid;
    ApplicationState& application = applications_.add(withPid, std::move(started->process));
    for (const ScenarioExtra& extra : described.extras) {
        menuBar_.addExtra(application, extra);
    }
    if (!applications_.publish(application)) {
        children_.signal(application.pid, SIGKILL);
        ended(application.pid);
        return 0;
    }
    applications_.announce(WorkspaceNotification::didLaunchApplication, application);
    menuBar_.setNeedsLayout();
    return application.pid;
}

std::optional<ChildProcesses::Started> ProcessManager::startChild(
    const std::string& name, ChildProcesses::Termination termination) {
    // The machine's identifiers come round again, and one may be an identifier the simulation
    // gave away already (the scenario's, or this application's): that child makes way for
    // another, as the real system never hands out an identifier in use.
    for (int attempt = 0; attempt < childAttempts; ++attempt) {
        auto started = children_.start(name, termination);
        if (!started || applications_.isAvailable(started->pid)) {
            return started;
        }
        children_.discard(started->pid);
    }
    return std::nullopt;
}

void ProcessManager::activate(std::int32_t pid) {
    // The frontmost application's menus limit the bar.
    if (applications_.activate(pid)) {
        menuBar_.setNeedsLayout();
    }
}

void ProcessManager::activateNext() {
    // With no candidate nothing is activated, and no application is frontmost.
    if (const auto next = applications_.nextToActivate()) {
        activate(*next);
    }
}

void ProcessManager::hide(std::int32_t pid) {
    if (applications_.hide(pid)) {
        activateNext();
        menuBar_.setNeedsLayout();
    }
}

void ProcessManager::unhide(std::int32_t pid) {
    applications_.unhide(pid);
}

bool ProcessManager::terminate(std::int32_t pid, Termination termination) {
    const ApplicationState* application = applications_.running(pid);
    if (!application || application->isThis()) {
        return false;
    }
    if (application->process) {
        // Its process decides; it ends here once the process has.
        return children_.signal(pid, termination == Termination::forced ? SIGKILL : SIGTERM);
    }
    // The request is delivered; the application may decline it.
    if (termination == Termination::polite && application->refusesTermination) {
        return true;
    }
    ended(pid);
    return true;
}

void ProcessManager::ended(std::int32_t pid) {
    if (!applications_.running(pid)) {
        return;
    }
    for (std::uint64_t item : menuBar_.itemsOf(pid)) {
        windows_.removeStatusItem(item);
    }
    windows_.closeWindowsOf(pid);
    const auto ended = applications_.end(pid);
    if (ended && ended->wasFrontmost) {
        activateNext();
    }
    if (ended) {
        applications_.announce(WorkspaceNotification::didTerminateApplication, ended->record);
    }
    menuBar_.setNeedsLayout();
}

}  // namespace quorvane::sim
