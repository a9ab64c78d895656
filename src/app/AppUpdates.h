#pragma once

// What the application's software updates tell the rest of it: a reminder of an update that was
// announced without the user asking (or its end), and the question whether a relaunch for an
// update must wait. The launch sets both; whoever offers updates calls them.
//
// Main thread only.

#include <functional>
#include <optional>
#include <string>

namespace quorvane {

class AppUpdates {
  public:
    // Given the version of the update waiting, or none once there is none.
    using ReminderChanged = std::function<void(const std::optional<std::string>& version)>;
    // Given the relaunch, answers whether it is held back; a held relaunch is run later by
    // whoever held it.
    using PostponeRestart = std::function<bool(std::function<void()> relaunch)>;

    const ReminderChanged& reminderChanged() const { return reminderChanged_; }
    void setReminderChanged(ReminderChanged action) { reminderChanged_ = std::move(action); }
    const PostponeRestart& postponeRestart() const { return postponeRestart_; }
    void setPostponeRestart(PostponeRestart action) { postponeRestart_ = std::move(action); }

  private:
    ReminderChanged reminderChanged_;
    PostponeRestart postponeRestart_;
};

}  // namespace quorvane
