/*
 * Turns each change to an application into the matching changes of the registry, the menu bar and
 * the windows. start() checks the identifier and goes through launch(), then activate() if asked;
 * hide() and terminate() hand the front to the next application through activateNext(). Steps that
 * can alter the bar end by marking its layout as needed, so the layout itself happens later.
 */
#include "sim/apps/ProcessManager.h"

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
    // The request is delivered; the application may decline it.
    if (termination == Termination::polite && application->refusesTermination) {
        // True although the application goes on running: the answer tells that the request was
        // made, not that it was obeyed.
        return true;
    }
    for (std::uint64_t item : menuBar_.itemsOf(pid)) {
        windows_.removeStatusItem(item);
    }
    windows_.closeWindowsOf(pid);
    // Ended before a successor is sought, so it cannot be chosen itself. The returned record is
    // what the announcement below uses, after the successor is active.
    const auto ended = applications_.end(pid);
    if (ended && ended->wasFrontmost) {
        activateNext();
    }
    if (ended) {
        applications_.announce(WorkspaceNotification::didTerminateApplication, ended->record);
    }
    menuBar_.setNeedsLayout();
    return true;
}

}  // namespace quorvane::sim
