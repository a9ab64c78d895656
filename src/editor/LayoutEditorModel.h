#pragma once

// The state behind the layout editor window: the last reading of the menu bar (taken while the
// boundary is unfolded), the user's pending moves, whether the process may read the menu bar and
// post mouse events, and the progress and message texts the editor views show. It runs the
// legacy switch recovery before a reading when its journal has work, and applies the pending
// moves (by the position table from 27.0.0 on, by command-drags before).
//
// Main thread only. At most one task runs at a time (`work`): a reading or an apply; starting
// either cancels the one before. An apply cancelled by close() still undoes its table change
// before it ends, and then touches nothing else; its completion is never called.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Published.h"
#include "base/RunLoop.h"
#include "base/StringTable.h"
#include "base/Task.h"
#include "base/TaskHandle.h"
#include "base/ThreadChecker.h"
#include "editor/EditorOrderDraft.h"
#include "items/NativeMenuSnapshot.h"
#include "platform/Platform.h"
#include "platform/WindowRef.h"
#include "shelf/HiddenItemsShelf.h"
#include "visibility/LegacySwitchRecovery.h"

namespace quorvane {

class MenuBarController;

class LayoutEditorModel {
  public:
    struct Services {
        RunLoop& loop;
        platform::Platform& platform;
        const StringTable& strings;
    };

    // Whether a refresh replaces the message by the last recovery failure (or nothing).
    enum class MessageReset { keep, clear };
    // Whether a refresh runs a recovery that failed before.
    enum class RecoveryRetry { no, yes };

    using Completion = std::function<void(bool)>;

    static constexpr Duration readDelay = seconds(0.16);
    static constexpr Duration settleLimit = seconds(2);
    static constexpr Duration settleInterval = seconds(0.1);
    static constexpr platform::OperatingSystemVersion tableModeVersion =
        platform::positionTableSystem;

    // `shelf` is the one `bar` owns; `legacyRecovery` the recovery this model runs.
    LayoutEditorModel(Services services, std::shared_ptr<MenuBarController> bar,
                      HiddenItemsShelf& shelf,
                      std::unique_ptr<LegacySwitchRecovery> legacyRecovery);
    LayoutEditorModel(const LayoutEditorModel&) = delete;
    LayoutEditorModel& operator=(const LayoutEditorModel&) = delete;
    ~LayoutEditorModel();

    // Observable fields.
    Published<std::vector<NativeMenuItem>>& observedItems() { return observedItems_; }
    Published<EditorOrderDraft>& draft() { return draft_; }
    Published<bool>& hasAccess() { return hasAccess_; }
    Published<bool>& canPost() { return canPost_; }
    // Written by the editor views with the answer of an explicit request.
    Published<std::optional<bool>>& mouseRequestGranted() { return mouseRequestGranted_; }
    Published<bool>& loading() { return loading_; }
    Published<bool>& moving() { return moving_; }
    // Set and cleared by the application delegate; only shown.
    Published<bool>& updateWaiting() { return updateWaiting_; }
    Published<std::optional<std::string>>& progress() { return progress_; }
    Published<bool>& incomplete() { return incomplete_; }
    Published<bool>& applyFailed() { return applyFailed_; }
    Published<std::optional<std::string>>& message() { return message_; }

    // Plain fields.
    bool writingPositions() const { return writingPositions_; }
    const std::optional<std::string>& recoveryMessage() const { return recoveryMessage_; }
    LegacySwitchRecovery& legacyRecovery() { return *legacyRecovery_; }
    MenuBarController& bar() { return *bar_; }
    HiddenItemsShelf& shelf() { return shelf_; }
    const StringTable& strings() const { return services_.strings; }
    RunLoop& loop() { return services_.loop; }
    platform::Platform& platform() { return services_.platform; }
    // Whether a reading or an apply is under way.
    bool hasWork() const { return work_ && !work_.isFinished(); }
    bool active() const { return active_; }
    // Set by the application delegate just before the first refresh of an opening.
    void setActive(bool active) { active_ = active; }

    // Derived values.
    bool canEdit();
    // The reading with every pending move applied in turn: what the editor shows.
    std::vector<NativeMenuItem> items() const;
    bool isTableMode();

    // Re-reads the two permissions.
    void updateAccess();
    // The editor's access buttons: the system's prompt (or request), then a refresh.
    void requestAccessibility();
    void requestMouseAccess();

    void refresh(MessageReset reset, RecoveryRetry retry);
    // Waits for this application's items to settle, then reads the menu bar. Fails with
    // NativeMenuError::anchors when the anchors are then missing or invalid, with the reader's
    // errors, or with CancellationError.
    Task<NativeMenuSnapshot> readExpandedMenu();
    // Takes a reading as the one the editor shows, and hands it to the shelf.
    void accept(const NativeMenuSnapshot& snapshot);

    // Record one pending move: into a section's default place, or exactly before an item (at
    // the section's end without one).
    void move(const std::string& id, NativeMenuSection section);
    void move(const std::string& id, NativeMenuSection section,
              const std::optional<std::string>& before);

    // The editor closed: ends any work and drops the pending moves and the reading.
    void close();

    // Applies the pending moves; `completion` answers whether the menu bar now shows them.
    void applyChanges(std::optional<platform::WindowRef> window, Completion completion);

  private:
    Task<void> refreshTask(RecoveryRetry retry);
    Task<void> runRecovery();
    Task<void> applyTask(std::optional<platform::WindowRef> window, Completion completion);
    Task<void> applySteps(std::optional<platform::WindowRef> window, bool tableMode,
                          std::vector<std::string>& errors);
    // After a failed drag apply, shows where the items really are; a failed reading is ignored.
    Task<void> rereadAfterFailedDrags();
    void stage(EditorOrderDraft::Move move);
    // Whether the controller's anchors can be read now: arranging, unfolded, present and valid.
    bool anchorsSettled();
    // Cancels `work`, letting a cancelled apply finish its undo.
    void cancelWork();

    Services services_;
    ThreadChecker mainThread_;

    Published<std::vector<NativeMenuItem>> observedItems_;
    Published<EditorOrderDraft> draft_;
    Published<bool> hasAccess_{false};
    Published<bool> canPost_{false};
    Published<std::optional<bool>> mouseRequestGranted_;
    Published<bool> loading_{false};
    Published<bool> moving_{false};
    Published<bool> updateWaiting_{false};
    bool writingPositions_ = false;
    Published<std::optional<std::string>> progress_;
    Published<bool> incomplete_{false};
    Published<bool> applyFailed_{false};
    Published<std::optional<std::string>> message_;
    std::unique_ptr<LegacySwitchRecovery> legacyRecovery_;
    std::optional<std::string> recoveryMessage_;
    std::shared_ptr<MenuBarController> bar_;
    HiddenItemsShelf& shelf_;
    bool active_ = false;
    // Cancelled applies that still undo their table change; dropped once finished.
    std::vector<TaskHandle> retiring_;
    // Last, so that it ends before what it uses.
    TaskHandle work_;
};

}  // namespace quorvane
