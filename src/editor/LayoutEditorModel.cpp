/*
 * Runs the layout editor around one current task, which either reads the menu bar or applies the
 * draft. Both take their reading through the same wait for the bar to settle, and both store it
 * through the same step. The displayed list is not stored but derived from the last reading plus
 * the draft's moves. While a recovery or an apply is running, new refreshes, drops and applies are
 * turned away. A cancelled task stops writing to the fields, so the code that cancels it must
 * reset them itself.
 */
#include "editor/LayoutEditorModel.h"

#include <utility>

#include "base/CheckCancellation.h"
#include "base/Error.h"
#include "base/Sleep.h"
#include "editor/DragModeApply.h"
#include "editor/TableModeApply.h"
#include "items/NativeMenuError.h"
#include "menubar/MenuBarController.h"

namespace quorvane {

namespace {

std::string joined(const std::vector<std::string>& texts) {
    std::string result;
    for (const auto& text : texts) {
        if (!result.empty()) {
            result += '\n';
        }
        result += text;
    }
    return result;
}

}  // namespace

// The shelf is held by reference and must outlive this model.
LayoutEditorModel::LayoutEditorModel(Services services, std::shared_ptr<MenuBarController> bar,
                                     HiddenItemsShelf& shelf,
                                     std::unique_ptr<LegacySwitchRecovery> legacyRecovery)
    : services_(services),
      legacyRecovery_(std::move(legacyRecovery)),
      bar_(std::move(bar)),
      shelf_(shelf) {}

LayoutEditorModel::~LayoutEditorModel() = default;

bool LayoutEditorModel::isTableMode() {
    return services_.platform.systemInfo.isOperatingSystemAtLeast(tableModeVersion);
}

// Table mode needs only the accessibility permission; drags also need permission to post events.
bool LayoutEditorModel::canEdit() {
    return hasAccess_.get() && (isTableMode() || canPost_.get());
}

// Replays the draft on a copy, so the reading stays unchanged and remains the base for staging.
std::vector<NativeMenuItem> LayoutEditorModel::items() const {
    auto shown = observedItems_.get();
    for (const auto& move : draft_->moves) {
        EditorOrderDraft::apply(move, shown);  // a move that no longer applies is skipped
    }
    return shown;
}

void LayoutEditorModel::updateAccess() {
    mainThread_.check("LayoutEditorModel::updateAccess");
    hasAccess_.set(services_.platform.accessibility.isProcessTrusted());
    // Posting only matters for drags; on table-mode systems the system is not even asked.
    canPost_.set(isTableMode() ? false : services_.platform.inputEvents.preflightPostEventAccess());
    // The answer to an earlier mouse request is forgotten once posting is allowed, or when
    // accessibility is missing.
    if (canPost_.get() || !hasAccess_.get()) {
        mouseRequestGranted_.set(std::nullopt);
    }
}

void LayoutEditorModel::requestAccessibility() {
    mainThread_.check("LayoutEditorModel::requestAccessibility");
    services_.platform.accessibility.isProcessTrustedWithOptions(true);
    // The result of the request is not used; the refresh asks for the current permission again.
    refresh(MessageReset::clear, RecoveryRetry::no);
}

void LayoutEditorModel::requestMouseAccess() {
    mainThread_.check("LayoutEditorModel::requestMouseAccess");
    mouseRequestGranted_.set(services_.platform.inputEvents.requestPostEventAccess());
    refresh(MessageReset::clear, RecoveryRetry::no);
}

void LayoutEditorModel::cancelWork() {
    // Finished tasks are cleared out here, on the next cancellation, rather than when they end.
    std::erase_if(retiring_, [](const TaskHandle& handle) { return handle.isFinished(); });
    if (work_) {
        work_.cancel();
        // A cancelled apply still undoes its table change; it ends by itself soon after.
        retiring_.push_back(std::move(work_));
        // An explicitly empty handle makes the next `if (work_)` see no task after the move.
        work_ = TaskHandle();
    }
}

// ---------------------------------------------------------------------------------------------
// Reading

void LayoutEditorModel::refresh(MessageReset reset, RecoveryRetry retry) {
    mainThread_.check("LayoutEditorModel::refresh");
    // A refresh would cancel the current task, so it must not start during an apply or a recovery.
    if (!active_ || moving_.get()) {
        return;
    }
    cancelWork();
    updateAccess();
    if (reset == MessageReset::clear) {
        applyFailed_.set(false);
        // A recovery failure that is still unresolved stays visible instead of being cleared with
        // the other messages.
        message_.set(recoveryMessage_);
    }
    incomplete_.set(false);
    loading_.set(false);
    if (hasAccess_.get() && !bar_->folded().get()) {
        loading_.set(true);
        work_ = startTask(services_.loop, refreshTask(retry));
    } else {
        // Only the reading is emptied; the pending moves stay in the draft.
        observedItems_.set({});
    }
}

Task<void> LayoutEditorModel::refreshTask(RecoveryRetry retry) {
    if (isTaskCancelled()) {
        co_return;
    }
    // Recovery runs before the reading. After a failed attempt `recoveryMessage_` is set, so later
    // refreshes skip recovery unless the caller asks for a retry.
    if (legacyRecovery_->needsRecovery() && (!recoveryMessage_ || retry == RecoveryRetry::yes)) {
        co_await runRecovery();
    }
    try {
        auto snapshot = co_await readExpandedMenu();
        checkCancellation();
        accept(snapshot);
    } catch (const CancellationError&) {
        co_return;  // whoever cancelled owns the fields now
    } catch (const Error& error) {
        // An ordinary error can also arrive after a cancellation, and must not overwrite the
        // fields then.
        if (isTaskCancelled()) {
            co_return;
        }
        observedItems_.set({});
        applyFailed_.set(false);
        message_.set(error.localizedDescription(services_.strings));
    }
    loading_.set(false);
}

Task<void> LayoutEditorModel::runRecovery() {
    // Blocks refreshes, drops and applies until the recovery ends; close() can still cancel it.
    moving_.set(true);
    progress_.set(services_.strings.text("legacyRecovery.progress"));
    std::optional<std::string> failure;
    try {
        co_await legacyRecovery_->recover();
    } catch (const Error& error) {
        failure = services_.strings.text("legacyRecovery.retry") + "\n" +
                  error.localizedDescription(services_.strings);
    }
    // A cancellation leaves every field to whoever cancelled.
    checkCancellation();
    // Success stores none here, which also clears the message below. After a failure the caller
    // still goes on to read the menu.
    recoveryMessage_ = std::move(failure);
    moving_.set(false);
    progress_.set(std::nullopt);
    message_.set(recoveryMessage_);
}

bool LayoutEditorModel::anchorsSettled() {
    if (!bar_->arranging() || bar_->folded().get()) {
        return false;
    }
    const auto anchors = bar_->expandedAnchors();
    return anchors && anchors->isValid();
}

// Waits a fixed delay, then polls until the anchors settle or the limit passes. The limit starts
// after the delay, so the longest wait is about both together. Unusable anchors at the end raise
// an error.
Task<NativeMenuSnapshot> LayoutEditorModel::readExpandedMenu() {
    co_await sleep(readDelay);
    const TimePoint deadline = services_.loop.now() + settleLimit;
    while (!anchorsSettled() && services_.loop.now() < deadline) {
        co_await sleep(settleInterval);
    }
    // Anchors that never settled only matter when they are unusable now.
    const auto anchors = bar_->expandedAnchors();
    if (!bar_->arranging() || bar_->folded().get() || !anchors || !anchors->isValid()) {
        throw NativeMenuError(NativeMenuError::Case::anchors);
    }
    auto preserving = draft_->referencedIDs();
    // Identifiers named by the draft are handed over so that its moves still point at the same
    // items in the new reading.
    co_return co_await shelf_.native().snapshot(*anchors, std::move(preserving));
}

void LayoutEditorModel::accept(const NativeMenuSnapshot& snapshot) {
    mainThread_.check("LayoutEditorModel::accept");
    // The shelf reuses this fresh reading.
    shelf_.observe(snapshot.items);
    observedItems_.set(snapshot.items);
    incomplete_.set(snapshot.incomplete);
}

// ---------------------------------------------------------------------------------------------
// Editing

void LayoutEditorModel::move(const std::string& id, NativeMenuSection section) {
    stage({.id = id, .section = section, .before = std::nullopt, .precise = false});
}

// With none for `before` this is still a precise move, to the end of the section; the overload
// without the parameter takes the section's default place.
void LayoutEditorModel::move(const std::string& id, NativeMenuSection section,
                             const std::optional<std::string>& before) {
    stage({.id = id, .section = section, .before = before, .precise = true});
}

void LayoutEditorModel::stage(EditorOrderDraft::Move move) {
    mainThread_.check("LayoutEditorModel::move");
    // A drop during loading is ignored, because the reading it refers to is about to be replaced.
    if (!active_ || bar_->folded().get() || moving_.get() || loading_.get() || !canEdit()) {
        return;
    }
    // EditorOrderDraft::apply checks where the item is now but not the target section, so other
    // targets must be stopped here.
    if (move.section != NativeMenuSection::visible && move.section != NativeMenuSection::hidden) {
        return;
    }
    applyFailed_.set(false);
    message_.set(std::nullopt);
    const auto& observed = observedItems_.get();
    draft_.modify([&](EditorOrderDraft& draft) { draft.stage(move, observed); });
}

// Clearing `active_` first makes later refreshes, drops and applies return at once. The fields are
// reset after cancelling, since the cancelled task leaves them as they are; pending moves are
// discarded.
void LayoutEditorModel::close() {
    mainThread_.check("LayoutEditorModel::close");
    active_ = false;
    cancelWork();
    moving_.set(false);
    loading_.set(false);
    progress_.set(std::nullopt);
    observedItems_.set({});
    draft_.set({});
}

// ---------------------------------------------------------------------------------------------
// Applying

void LayoutEditorModel::applyChanges(std::optional<platform::WindowRef> window,
                                     Completion completion) {
    mainThread_.check("LayoutEditorModel::applyChanges");
    // This early return does not call `completion`.
    if (!active_ || moving_.get()) {
        return;
    }
    if (draft_->moves.empty()) {
        // With nothing pending, completion runs before this call returns.
        completion(true);
        return;
    }
    // Stops a refresh that is still reading; the apply takes its own reading.
    cancelWork();
    moving_.set(true);
    // The cancelled refresh no longer clears this itself.
    loading_.set(false);
    progress_.set(services_.strings.text("editor.moving"));
    applyFailed_.set(false);
    message_.set(std::nullopt);
    if (bar_->folded().get()) {
        // The hidden items come back on screen before anything is read or moved.
        bar_->folded().set(false);
        bar_->updateButtons();
    }
    work_ = startTask(services_.loop, applyTask(window, std::move(completion)));
}

Task<void> LayoutEditorModel::applyTask(std::optional<platform::WindowRef> window,
                                        Completion completion) {
    std::vector<std::string> errors;
    const bool tableMode = isTableMode();
    try {
        co_await applySteps(window, tableMode, errors);
    } catch (const CancellationError&) {
        co_return;  // a cancelled apply changes nothing more and never completes
    } catch (const Error& error) {
        // Replaces whatever was collected, so only this error is shown.
        errors = {error.localizedDescription(services_.strings)};
    }
    if (isTaskCancelled()) {
        co_return;
    }
    if (!errors.empty()) {
        // Drags made before the failing one may already have moved items, so the editor needs a
        // new reading to show where they are.
        if (!tableMode) {
            co_await rereadAfterFailedDrags();
            if (isTaskCancelled()) {
                co_return;
            }
        }
        updateAccess();  // a permission lost meanwhile shows as such
        applyFailed_.set(true);
        message_.set(joined(errors));
    }
    progress_.set(std::nullopt);
    moving_.set(false);
    // Success needs both no errors and an emptied draft. If the file panel is cancelled with two
    // moves pending, there are no errors but the moves remain, so the result is false without a
    // message.
    completion(errors.empty() && draft_->moves.empty());
}

Task<void> LayoutEditorModel::applySteps(std::optional<platform::WindowRef> window, bool tableMode,
                                         std::vector<std::string>& errors) {
    if (tableMode) {
        const auto sheetWindow = window.value_or(platform::WindowRef{});
        // Asked before the reading, so the reading is taken after the panel has closed.
        const bool authorized = co_await shelf_.table().authorize(sheetWindow);
        if (!authorized) {
            co_return;  // the user cancelled the file panel: no message
        }
    }
    auto snapshot = co_await readExpandedMenu();
    checkCancellation();
    accept(snapshot);
    if (tableMode) {
        // Looks at the draft again, since time has passed in the waits above.
        if (!draft_->moves.empty()) {
            TableModeApply apply(*this, writingPositions_);
            co_await apply.run();
        }
    } else {
        DragModeApply apply(*this);
        // Only drags fill `errors` here; other failures reach applyTask as exceptions.
        errors = co_await apply.run();
    }
}

// Reads at once, without the delay and polling of readExpandedMenu. If this fails, the last
// accepted reading stays on show.
Task<void> LayoutEditorModel::rereadAfterFailedDrags() {
    const auto anchors = bar_->expandedAnchors();
    if (!bar_->arranging() || bar_->folded().get() || !anchors) {
        co_return;
    }
    std::optional<NativeMenuSnapshot> snapshot;
    try {
        auto preserving = draft_->referencedIDs();
        snapshot = co_await shelf_.native().snapshot(*anchors, std::move(preserving));
    } catch (const Error&) {
        co_return;  // the failure already reported matters more
    } catch (const CancellationError&) {
        co_return;
    }
    if (!isTaskCancelled()) {
        accept(*snapshot);
    }
}

}  // namespace quorvane
