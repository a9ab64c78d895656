#pragma once

// The workspace of the simulated desktop: its running applications, their activation, hiding
// and termination with the notifications they cause, process paths, the window list (popups and
// other windows, status item windows, the menu bars) and opened addresses. Thread-safe.

#include "base/Subscription.h"
#include "platform/Workspace.h"
#include "sim/world/World.h"

namespace quorvane::sim {

class SimWorkspace final : public platform::Workspace {
  public:
    explicit SimWorkspace(World& world) : world_(world) {}

    std::vector<platform::RunningApplication> runningApplications() override;
    std::optional<platform::RunningApplication> runningApplication(std::int32_t pid) override;
    std::optional<platform::RunningApplication> frontmostApplication() override;
    bool activate(std::int32_t pid) override;
    bool hide(std::int32_t pid) override;
    bool unhide(std::int32_t pid) override;
    bool terminate(std::int32_t pid) override;
    bool forceTerminate(std::int32_t pid) override;
    Subscription observe(platform::WorkspaceNotification notification, Observer observer) override;
    void deliverPendingNotifications() override;
    std::optional<std::string> processPath(std::int32_t pid) override;
    std::optional<std::vector<platform::WindowInfo>> windowList(std::uint32_t options) override;
    bool openURL(std::string_view url) override;
    std::optional<std::string> urlForApplication(std::string_view bundleIdentifier) override;
    platform::Image iconForFile(std::string_view path) override;

  private:
    World& world_;
};

}  // namespace quorvane::sim
