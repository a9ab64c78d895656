/*
 * Answers workspace queries and requests from one shared World and holds no state besides the
 * reference to it. Queries take the world's lock and hand back values rather than pointers into
 * the world. Activating and hiding check for a running process under the same lock as the change,
 * while termination leaves its outcome to the process manager. Observers are registered with the
 * applications, and the world delivers what is pending for them.
 */
#include "sim/apps/SimWorkspace.h"
#include "base/Subscription.h"

namespace quorvane::sim {

std::vector<platform::RunningApplication> SimWorkspace::runningApplications() {
    auto world = world_.lock();
    std::vector<platform::RunningApplication> result;
    for (const ApplicationState& application : world.applications().all()) {
        // Terminated applications stay in all(), so a listing of running ones has to skip them.
        if (!application.terminated) {
            result.push_back(world.applications().describe(application));
        }
    }
    return result;
}

std::optional<platform::RunningApplication> SimWorkspace::runningApplication(std::int32_t pid) {
    auto world = world_.lock();
    if (const ApplicationState* application = world.applications().running(pid)) {
        return world.applications().describe(*application);
    }
    return std::nullopt;
}

std::optional<platform::RunningApplication> SimWorkspace::frontmostApplication() {
    auto world = world_.lock();
    if (const ApplicationState* application = world.applications().frontmost()) {
        return world.applications().describe(*application);
    }
    return std::nullopt;
}

bool SimWorkspace::activate(std::int32_t pid) {
    auto world = world_.lock();
    // Check and change share one lock, so the process cannot go away between them. True means the
    // request was passed on, not that the application is now frontmost.
    if (!world.applications().running(pid)) {
        return false;
    }
    world.processes().activate(pid);
    return true;
}

bool SimWorkspace::hide(std::int32_t pid) {
    auto world = world_.lock();
    if (!world.applications().running(pid)) {
        return false;
    }
    world.processes().hide(pid);
    return true;
}

bool SimWorkspace::unhide(std::int32_t pid) {
    auto world = world_.lock();
    if (!world.applications().running(pid)) {
        return false;
    }
    world.processes().unhide(pid);
    return true;
}

bool SimWorkspace::terminate(std::int32_t pid) {
    // The temporary lock lasts until the end of the full expression, so it covers the whole
    // terminate call.
    return world_.lock().processes().terminate(pid, ProcessManager::Termination::polite);
}

bool SimWorkspace::forceTerminate(std::int32_t pid) {
    return world_.lock().processes().terminate(pid, ProcessManager::Termination::forced);
}

Subscription SimWorkspace::observe(platform::WorkspaceNotification notification,
                                   Observer observer) {
    // The lock is released at the end of this statement; only the identifier is kept, for
    // unobserving later.
    const std::uint64_t id =
        world_.lock().applications().observe(notification, std::move(observer));
    // Captures the world and not this workspace, so the subscription may outlive the workspace.
    // The lifetime token is tested before the world reference is used, which makes ending a
    // subscription after the world has gone do nothing.
    return Subscription([&world = world_, alive = world_.scheduler().lifetime(), id] {
        if (alive.lock()) {
            world.lock().applications().unobserve(id);
        }
    });
}

void SimWorkspace::deliverPendingNotifications() {
    // Takes no lock here, unlike the calls around it.
    world_.deliverPendingNotifications();
}

std::optional<std::string> SimWorkspace::processPath(std::int32_t pid) {
    auto world = world_.lock();
    if (const ApplicationState* application = world.applications().running(pid)) {
        return application->executablePath;
    }
    return std::nullopt;
}

std::optional<std::vector<platform::WindowInfo>> SimWorkspace::windowList(std::uint32_t options) {
    return world_.lock().screenMap().windowList(options);
}

bool SimWorkspace::openURL(std::string_view url) {
    // A colon anywhere is the whole test: "a:b" is recorded, "example" is refused. Nothing is
    // opened; the address is only appended to the list.
    if (url.find(':') == std::string_view::npos) {
        return false;
    }
    world_.lock().applications().openedURLs().emplace_back(url);
    return true;
}

std::optional<std::string> SimWorkspace::urlForApplication(std::string_view bundleIdentifier) {
    auto world = world_.lock();
    // Applications the world has records of come before installed ones, and terminated ones count
    // too, so their bundle path wins when both lists hold the identifier.
    for (const ApplicationState& application : world.applications().all()) {
        if (application.bundleIdentifier == bundleIdentifier) {
            return application.bundlePath;
        }
    }
    for (const ScenarioApplication& installed : world.applications().installed()) {
        if (installed.bundleIdentifier == bundleIdentifier) {
            return installed.bundlePath;
        }
    }
    return std::nullopt;
}

platform::Image SimWorkspace::iconForFile(std::string_view path) {
    return platform::Image::fileIcon(std::string(path));
}

}  // namespace quorvane::sim
