#pragma once

// The platform's workspace: running applications and what can be asked of them, installed
// applications and their icons, the on-screen window list, and opening addresses.
//
// Queries are thread-safe. Notifications are delivered on the main run loop; a subscription
// stops its observer when it is destroyed.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Geometry.h"
#include "base/Subscription.h"
#include "platform/Image.h"
#include "platform/RunningApplication.h"

namespace quorvane::platform {

enum class WorkspaceNotification {
    didLaunchApplication,
    didTerminateApplication,
    didActivateApplication,
    didDeactivateApplication,
    didHideApplication,
    didUnhideApplication,
};

// One entry of the window list.
struct WindowInfo {
    std::uint32_t number = 0;
    std::int32_t ownerProcessIdentifier = 0;
    std::optional<std::string> ownerName;
    std::int32_t layer = 0;
    Rect bounds;  // global, top-left origin
    bool isOnScreen = true;
};

namespace windowListOption {
inline constexpr std::uint32_t all = 0;
inline constexpr std::uint32_t onScreenOnly = 1;
inline constexpr std::uint32_t excludeDesktopElements = 16;
}  // namespace windowListOption

class Workspace {
  public:
    using Observer = std::function<void(const RunningApplication&)>;

    virtual ~Workspace() = default;

    // In the system's order.
    virtual std::vector<RunningApplication> runningApplications() = 0;
    // None when no running application has that process identifier.
    virtual std::optional<RunningApplication> runningApplication(
        std::int32_t processIdentifier) = 0;
    virtual std::optional<RunningApplication> frontmostApplication() = 0;

    // Requests to a running application; each answers whether the request was made.
    virtual bool activate(std::int32_t processIdentifier) = 0;
    virtual bool hide(std::int32_t processIdentifier) = 0;
    virtual bool unhide(std::int32_t processIdentifier) = 0;
    // Asks the application to quit; it may refuse.
    virtual bool terminate(std::int32_t processIdentifier) = 0;
    virtual bool forceTerminate(std::int32_t processIdentifier) = 0;

    virtual Subscription observe(WorkspaceNotification notification, Observer observer) = 0;
    // Delivers now, before it returns, the notifications of everything that has happened so far,
    // which would otherwise reach the observers a little later. Loop thread.
    virtual void deliverPendingNotifications() = 0;

    // The executable path of any process, if it still exists.
    virtual std::optional<std::string> processPath(std::int32_t processIdentifier) = 0;

    // The window list, front to back; none when it is not available.
    virtual std::optional<std::vector<WindowInfo>> windowList(std::uint32_t options) = 0;

    // Opens an address (a web page, a settings pane); answers whether it was opened.
    virtual bool openURL(std::string_view url) = 0;

    // The location of the installed application with that bundle identifier.
    virtual std::optional<std::string> urlForApplication(std::string_view bundleIdentifier) = 0;
    // The icon the workspace shows for a file.
    virtual Image iconForFile(std::string_view path) = 0;
};

}  // namespace quorvane::platform
