#pragma once

// What the layout editor shows, read in one go from the model and the menu bar controller:
// which of the three contents (folded, Accessibility missing, the sections), the items with the
// pending moves applied, the permissions, progress, message and the number of pending moves.
// The views update from one of these, so each decides from the same moment's values.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "items/NativeMenuItem.h"
#include "items/NativeMenuSection.h"

namespace quorvane {

class LayoutEditorModel;
class MenuBarController;

struct EditorViewState {
    enum class Content { folded, accessMissing, sections };

    Content content = Content::sections;
    bool updateWaiting = false;
    bool loading = false;
    bool moving = false;
    bool folded = false;
    bool canEdit = false;
    bool manualDivider = false;
    // Before 27.0.0, while posting mouse events is not allowed.
    bool needsMouseAccess = false;
    std::optional<bool> mouseRequestGranted;
    // The reading with the pending moves applied, in order.
    std::vector<NativeMenuItem> items;
    bool incomplete = false;
    std::optional<std::string> progress;
    std::optional<std::string> message;
    bool applyFailed = false;
    std::size_t pendingCount = 0;

    static EditorViewState read(LayoutEditorModel& model, MenuBarController& bar);

    // Moves are allowed now: by drag, and through the popover's buttons.
    bool editable() const { return canEdit && !loading && !moving; }
    bool showsSections() const { return content == Content::sections; }
    bool showsMouseAccess() const { return showsSections() && needsMouseAccess; }
    // The zone of `visible` and `hidden` always shows with the sections; `between` only with
    // items in it.
    bool showsZone(NativeMenuSection section) const;
    bool showsPartialNote() const;
    // The manual option under the Accessibility or the mouse access callout.
    bool showsManualOptionEarly() const;
    // The manual option after the sections.
    bool showsManualOptionLate() const;
    // The items shown in one section, in order.
    std::vector<NativeMenuItem> itemsIn(NativeMenuSection section) const;
};

}  // namespace quorvane
