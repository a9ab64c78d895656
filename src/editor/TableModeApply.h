#pragma once

// Applies the editor's pending moves through the system's position table (27.0.0 and later):
// plans new weights (with the section planner, or the order planner when a move was precise),
// writes them as one guarded edit, makes the system lay the menu bar out again and reads it until
// it shows the request. A write the menu bar does not confirm within the deadline is undone;
// with a precise move the order planner gets a second try that prefers the bundle identifier
// where an extra stands under both names, unless it would write the same again.
//
// One object per apply, awaited by the editor model's apply task on the main thread. `writing`
// is the model's flag for the application delegate: true from the first check to the end.
// Cancellation still undoes a written change before it passes on.

#include <optional>
#include <vector>

#include "base/Task.h"
#include "editor/EditorOrderDraft.h"
#include "items/NativeMenuAnchors.h"
#include "layout/MenuBarPositionTable.h"
#include "layout/PositionPlan.h"

namespace quorvane {

class LayoutEditorModel;

class TableModeApply {
  public:
    static constexpr Duration verificationLimit = seconds(2);
    static constexpr Duration verificationInterval = seconds(0.12);

    TableModeApply(LayoutEditorModel& model, bool& writing) : model_(model), writing_(writing) {}

    // Fails with NativeMenuError, a planner's error, the table's errors, or CancellationError.
    Task<void> run();

  private:
    enum class Attempt { confirmed, tryNext };

    NativeMenuAnchors initialAnchors();
    // Whether the menu bar already shows the request; then nothing is written.
    bool alreadyShown();
    std::vector<PositionPlan::AliasPreference> preferences() const;
    Task<Attempt> attempt(PositionPlan::AliasPreference preference, bool last);
    // The weights to write for one preference, given the table as it is now.
    PositionTable plan(const PositionTable& table, PositionPlan::AliasPreference preference) const;
    Task<void> verify(TimePoint deadline);
    // After an unconfirmed or failed attempt: the table back, and the menu bar laid out by it.
    Task<void> undo(const MenuBarPositionTable::Edit& edit);
    bool confirms(const std::vector<NativeMenuItem>& items) const;

    LayoutEditorModel& model_;
    bool& writing_;
    NativeMenuAnchors initial_;
    EditorOrderDraft::Destinations destinations_;
    EditorOrderDraft::Order order_;
    std::optional<MenuBarPositionTable::Edit> lastEdit_;
};

}  // namespace quorvane
