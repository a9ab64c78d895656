#pragma once

// Whether a reading of the menu bar shows what an apply asked for: the exact neighbours of every
// moved item when any pending move was precise, otherwise only each moved item's section.
// A pure function of plain values.

#include <vector>

#include "editor/EditorOrderDraft.h"
#include "items/NativeMenuItem.h"

namespace quorvane {

class LayoutConfirmation {
  public:
    LayoutConfirmation() = delete;

    // `order` and `changes` are the draft's requested order and destinations. An item named by
    // `changes` that the reading lacks is not confirmed.
    static bool confirms(const EditorOrderDraft& draft, const EditorOrderDraft::Order& order,
                         const EditorOrderDraft::Destinations& changes,
                         const std::vector<NativeMenuItem>& items);
};

}  // namespace quorvane
