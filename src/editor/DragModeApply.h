#pragma once

// Applies the editor's pending moves by command-drags (systems before 27.0.0): one drag per
// step of the draft, each shown as a progress text, the first waiting for the click that asked
// for the apply to be let go. An item that cannot be found, moved or verified stops the steps
// with a failure text ("title · reason"); the order is checked at the end either way.
//
// One object per apply, awaited by the editor model's apply task on the main thread.

#include <optional>
#include <string>
#include <vector>

#include "base/Task.h"
#include "editor/EditorOrderDraft.h"

namespace quorvane {

class LayoutEditorModel;

class DragModeApply {
  public:
    explicit DragModeApply(LayoutEditorModel& model) : model_(model) {}

    // The step failures (at most one). Fails with NativeMenuError (`positionUnverified` when
    // every step went well but the order is not confirmed), or CancellationError.
    Task<std::vector<std::string>> run();

  private:
    // One drag; its failure text when the item could not be found, moved or verified.
    Task<std::optional<std::string>> step(std::size_t index, std::size_t count,
                                          const EditorOrderDraft::NativeStep& step);
    const NativeMenuItem& observedItem(const std::string& id);

    LayoutEditorModel& model_;
};

}  // namespace quorvane
