#pragma once

// Reads and sets the "Allow in the Menu Bar" switches of System Settings without showing
// anything: it opens the Menu Bar pane in a new, hidden instance of Settings, owns that instance
// (with a watcher process as the safety net, SettingsLifetime), finds the switches through
// Accessibility (MenuBarSwitches), presses them and confirms the result, and ends the instance
// when done.
//
// The user's own Settings windows are never touched: instances that ran before, instances the
// user activated or unhid, and the frontmost application are never ended. Once the user brings
// the hidden instance forward it is given up (relinquished) and left running; the next
// preparation starts another.
//
// `generation` ties long operations to the state they started in: close() increments it, and
// work started before stops with `cancelled`. Switch changes are exclusive: a second change,
// or a change during preparation, fails at once with `busy`.
//
// Going away decides as close() does: an instance it still owns is ended unless the user has it,
// and one whose launch is still under way is ended when it arrives.
//
// Loop thread. Create with create(); the workspace observers hold it weakly.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Published.h"
#include "base/RunLoop.h"
#include "base/Subscription.h"
#include "base/Task.h"
#include "base/TaskHandle.h"
#include "platform/Platform.h"
#include "visibility/LegacySwitchRecoveryBackend.h"
#include "visibility/MenuBarSwitches.h"
#include "visibility/SettingsLifetime.h"

namespace quorvane {

class AppVisibilityBackend final : public LegacySwitchRecoveryBackend,
                                   public std::enable_shared_from_this<AppVisibilityBackend> {
  public:
    static constexpr Duration hiddenWait = seconds(3);
    static constexpr Duration hiddenPoll = seconds(0.08);
    static constexpr Duration switchesWait = seconds(10);
    static constexpr Duration switchesRetry = seconds(0.15);
    static constexpr Duration changeWait = seconds(3);
    static constexpr Duration changePoll = seconds(0.1);

    static std::shared_ptr<AppVisibilityBackend> create(RunLoop& loop,
                                                        const platform::Platform& platform);
    AppVisibilityBackend(const AppVisibilityBackend&) = delete;
    AppVisibilityBackend& operator=(const AppVisibilityBackend&) = delete;
    ~AppVisibilityBackend() override;

    // LegacySwitchRecoveryBackend
    Task<void> prepare() override;
    std::set<std::string> availableLabels() override;
    const std::set<std::string>& ambiguousLabels() const override;
    bool isAllowed(const std::string& label) override;
    Task<void> setAllowed(bool allowed, std::string label) override;
    void close() override;

    // The hidden instance this backend owns, if any.
    std::optional<std::int32_t> ownedProcessIdentifier() const { return owned_; }
    bool isRelinquished() const { return relinquished_; }
    // The watcher guarding it, while it is owned.
    std::optional<std::int32_t> watcherProcessIdentifier() const {
        return lifetime_ ? std::optional(lifetime_->watcherProcessIdentifier()) : std::nullopt;
    }
    const std::set<std::int32_t>& userControlledSettingsPIDs() const {
        return *userControlledSettingsPIDs_;
    }

  private:
    class Preparation;

    AppVisibilityBackend(RunLoop& loop, const platform::Platform& platform);
    void observeWorkspace();
    void userBroughtForward(const platform::RunningApplication& application);

    static Task<void> runPreparation(AppVisibilityBackend& backend, std::uint64_t token,
                                     std::shared_ptr<Preparation> preparation);
    Task<void> createAndPrepare(std::uint64_t token, std::shared_ptr<Preparation> preparation);
    Task<platform::RunningApplication> launchHiddenInstance();
    Task<void> takeOwnership(std::uint64_t token);
    // Throws `cancelled` once the backend was closed since `token`, or the task was cancelled.
    void checkGeneration(std::uint64_t token) const;

    // The instance, when it is still owned and nobody else has it; throws otherwise.
    platform::RunningApplication validateOwnership();
    void relinquish();
    // Cancels the preparation and frees it; whoever waits for it learns it was `cancelled`.
    void dropPreparation();
    std::optional<platform::RunningApplication> ownedApplication();
    bool isFrontmost(std::int32_t pid);

    RunLoop& loop_;
    platform::Platform platform_;
    std::unique_ptr<SettingsLifetime> lifetime_;
    std::optional<std::int32_t> owned_;
    // From its arrival until it has hidden itself (or the wait for that ended).
    bool launching_ = false;
    std::shared_ptr<Preparation> preparation_;
    TaskHandle preparationTask_;
    std::uint64_t generation_ = 0;
    bool relinquished_ = false;
    bool changing_ = false;
    MenuBarSwitches switches_;
    // Shared with launches whose instance arrives after their preparation has gone.
    std::shared_ptr<std::set<std::int32_t>> userControlledSettingsPIDs_ =
        std::make_shared<std::set<std::int32_t>>();
    std::vector<Subscription> observers_;
};

}  // namespace quorvane
