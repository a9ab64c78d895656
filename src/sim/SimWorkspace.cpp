/*
 * Shows the world's applications and windows as the platform's workspace would, and passes
 * requests to activate, hide or end an application on to the world. Lookups go through
 * runningLocked(), so a terminated application counts as absent in most calls. Observers are
 * stored in the world, which posts notifications to its loop rather than calling them directly.
 * Opening a URL has no outside effect; it is recorded for later inspection.
 */
#include "sim/SimWorkspace.h"

#include <algorithm>

namespace quorvane::sim {

std::vector<platform::RunningApplication> SimWorkspace::runningApplications() {
    std::lock_guard lock(world_.mutex_);
    std::vector<platform::RunningApplication> result;
    for (const World::Application& application : world_.applications_) {
        if (!application.terminated) {
            result.push_back(world_.runningApplicationLocked(application));
        }
    }
    return result;
}

std::optional<platform::RunningApplication> SimWorkspace::runningApplication(std::int32_t pid) {
    std::lock_guard lock(world_.mutex_);
    if (const World::Application* application = world_.runningLocked(pid)) {
        return world_.runningApplicationLocked(*application);
    }
    return std::nullopt;
}

std::optional<platform::RunningApplication> SimWorkspace::frontmostApplication() {
    std::lock_guard lock(world_.mutex_);
    // While no application is in front, frontmost_ is 0 and the result is empty.
    if (const World::Application* application = world_.runningLocked(world_.frontmost_)) {
        return world_.runningApplicationLocked(*application);
    }
    return std::nullopt;
}

bool SimWorkspace::activate(std::int32_t pid) {
    std::lock_guard lock(world_.mutex_);
    if (!world_.runningLocked(pid)) {
        return false;
    }
    world_.activateLocked(pid);
    return true;
}

bool SimWorkspace::hide(std::int32_t pid) {
    {
        // The check has its own scope because hideApplication() takes the mutex itself. It looks
        // the process up again, so an application that ended in between is left alone. unhide()
        // follows the same pattern.
        std::lock_guard lock(world_.mutex_);
        if (!world_.runningLocked(pid)) {
            return false;
        }
    }
    world_.hideApplication(pid);
    return true;
}

bool SimWorkspace::unhide(std::int32_t pid) {
    {
        std::lock_guard lock(world_.mutex_);
        if (!world_.runningLocked(pid)) {
            return false;
        }
    }
    world_.unhideApplication(pid);
    return true;
}

bool SimWorkspace::terminate(std::int32_t pid) {
    std::lock_guard lock(world_.mutex_);
    World::Application* application = world_.runningLocked(pid);
    // This application cannot be ended through the workspace. For others, true means that the
    // request was delivered, not that the application has quit.
    if (!application || application->isThis) {
        return false;
    }
    // The request is delivered; the application may decline it.
    if (!application->refusesTermination) {
        world_.terminateLocked(pid);
    }
    return true;
}

bool SimWorkspace::forceTerminate(std::int32_t pid) {
    std::lock_guard lock(world_.mutex_);
    World::Application* application = world_.runningLocked(pid);
    // Unlike terminate(), this does not consult refusesTermination.
    if (!application || application->isThis) {
        return false;
    }
    world_.terminateLocked(pid);
    return true;
}

Subscription SimWorkspace::observe(platform::WorkspaceNotification notification,
                                   Observer observer) {
    std::lock_guard lock(world_.mutex_);
    // The id comes from the counter that screen observers use too. Notifications already posted
    // look the observer up by id again, so erasing it also cancels those not yet delivered.
    const std::uint64_t id = world_.nextObserver_++;
    world_.workspaceObservers_[id] = {notification, std::move(observer)};
    return Subscription([&world = world_, alive = std::weak_ptr<int>(world_.alive_), id] {
        if (alive.lock()) {
            std::lock_guard inner(world.mutex_);
            world.workspaceObservers_.erase(id);
        }
    });
}

std::optional<std::string> SimWorkspace::processPath(std::int32_t pid) {
    std::lock_guard lock(world_.mutex_);
    if (const World::Application* application = world_.runningLocked(pid)) {
        return application->executablePath;
    }
    return std::nullopt;
}

std::optional<std::vector<platform::WindowInfo>> SimWorkspace::windowList(std::uint32_t options) {
    std::lock_guard lock(world_.mutex_);
    const bool onScreenOnly = (options & platform::windowListOption::onScreenOnly) != 0;
    std::vector<platform::WindowInfo> result;
    auto ownerName = [&](std::int32_t pid) -> std::optional<std::string> {
        if (const World::Application* application = world_.runningLocked(pid)) {
            // The name falls back to the bundle identifier, and may still be empty if the
            // application has neither.
            return application->name ? application->name : application->bundleIdentifier;
        }
        return std::nullopt;
    };
    for (const World::WindowState* window : world_.windowsFrontToBackLocked()) {
        result.push_back({window->number, window->pid, ownerName(window->pid), window->layer,
                          window->bounds, true});
    }
    // Status item windows, right to left as the server stacks them, then the menu bars.
    std::vector<const World::StatusItemState*> items;
    for (const auto& [id, item] : world_.statusItems_) {
        // Items pushed off the display keep a frame to the left of it. They are listed unless the
        // caller asks for on-screen windows, and are marked as not on screen.
        if (!item.removed && item.visible && item.frame && (item.onScreen || !onScreenOnly)) {
            items.push_back(&item);
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const auto* a, const auto* b) {
        return a->frame->minX() > b->frame->minX();
    });
    for (const World::StatusItemState* item : items) {
        // The layers 25 and 24 used here and below must stay equal to statusWindowLayer and
        // mainMenuWindowLayer in World.cpp.
        result.push_back({item->windowNumber, item->pid, ownerName(item->pid), 25, *item->frame,
                          item->onScreen});
    }
    for (std::size_t i = 0; i < world_.screens_.size(); ++i) {
        const Rect& frame = world_.screens_[i].frame;
        // Menu bar windows get made-up numbers by display: 1000000 for the first, 1000001 for the
        // second.
        result.push_back(
            {static_cast<std::uint32_t>(1'000'000 + i), World::windowServerProcessIdentifier,
             std::string("Window Server"), 24,
             Rect(frame.minX(), frame.minY(), frame.width, world_.stripHeightLocked(i)), true});
    }
    return result;
}

bool SimWorkspace::openURL(std::string_view url) {
    // A colon is the sole requirement: "notes.txt" is refused, while "x:y" is recorded and
    // reported as opened.
    if (url.find(':') == std::string_view::npos) {
        return false;
    }
    std::lock_guard lock(world_.mutex_);
    world_.openedURLs_.emplace_back(url);
    return true;
}

std::optional<std::string> SimWorkspace::urlForApplication(std::string_view bundleIdentifier) {
    std::lock_guard lock(world_.mutex_);
    for (const World::Application& application : world_.applications_) {
        // Terminated applications are searched as well, since an application stays installed after
        // it quits. With a repeated identifier the first record wins.
        if (application.bundleIdentifier == bundleIdentifier) {
            return application.bundlePath;
        }
    }
    return std::nullopt;
}

platform::Image SimWorkspace::iconForFile(std::string_view path) {
    return platform::Image::fileIcon(std::string(path));
}

}  // namespace quorvane::sim
