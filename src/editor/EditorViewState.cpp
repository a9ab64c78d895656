/*
 * Copies the model's and controller's current values into a plain struct, then answers what to
 * show from that copy alone. Since the queries never go back to the model, their answers agree
 * with each other until the next read. Most of them first require the sections to be the chosen
 * content.
 */
#include "editor/EditorViewState.h"

#include <algorithm>

#include "editor/LayoutEditorModel.h"
#include "menubar/MenuBarController.h"

namespace quorvane {

EditorViewState EditorViewState::read(LayoutEditorModel& model, MenuBarController& bar) {
    EditorViewState state;
    state.folded = bar.folded().get();
    state.manualDivider = bar.manualDivider().get();
    // Folded takes precedence: a folded bar without access still gives the folded content, and
    // access is consulted only when the bar is not folded.
    state.content = state.folded               ? Content::folded
                    : !model.hasAccess().get() ? Content::accessMissing
                                               : Content::sections;
    state.updateWaiting = model.updateWaiting().get();
    state.loading = model.loading().get();
    state.moving = model.moving().get();
    state.canEdit = model.canEdit();
    // Table mode needs no mouse access, so the permission matters only outside it.
    state.needsMouseAccess = !model.isTableMode() && !model.canPost().get();
    state.mouseRequestGranted = model.mouseRequestGranted().get();
    state.items = model.items();
    state.incomplete = model.incomplete().get();
    state.progress = model.progress().get();
    state.message = model.message().get();
    state.applyFailed = model.applyFailed().get();
    // Counts the draft's destinations, not the items, which include those without a pending move.
    state.pendingCount = model.draft()->destinations().size();
    return state;
}

bool EditorViewState::showsZone(NativeMenuSection section) const {
    if (!showsSections()) {
        return false;
    }
    switch (section) {
        case NativeMenuSection::visible:
        case NativeMenuSection::hidden:
            return true;
        case NativeMenuSection::between:
            return std::any_of(items.begin(), items.end(), [](const NativeMenuItem& item) {
                return item.section == NativeMenuSection::between;
            });
        case NativeMenuSection::otherDisplay:
            return false;
    }
    // Reached only by a value outside the enumerators handled above.
    return false;
}

bool EditorViewState::showsPartialNote() const {
    // Either reason is enough: the reading was incomplete, or at least one item is on another
    // display, where showsZone gives it no zone.
    return showsSections() &&
           (incomplete || std::any_of(items.begin(), items.end(), [](const NativeMenuItem& item) {
                return item.section == NativeMenuSection::otherDisplay;
            }));
}

bool EditorViewState::showsManualOptionEarly() const {
    return content == Content::accessMissing || showsMouseAccess();
}

bool EditorViewState::showsManualOptionLate() const {
    // Needs editing to be possible and a reason to offer the option: a message, or a manual
    // divider already in use. With neither it stays hidden, as it does for folded content.
    return showsSections() && canEdit && (message.has_value() || manualDivider);
}

std::vector<NativeMenuItem> EditorViewState::itemsIn(NativeMenuSection section) const {
    std::vector<NativeMenuItem> shown;
    // Copies matching items in their existing order; a section without items gives an empty
    // vector.
    std::copy_if(items.begin(), items.end(), std::back_inserter(shown),
                 [section](const NativeMenuItem& item) { return item.section == section; });
    return shown;
}

}  // namespace quorvane
