/*
 * Turns the surface's reports into a tracked drag and a possible move. update() records the item
 * and pointer, drop() asks the model for the move, and clear() ends the drag; show() redraws zones
 * and feedback from whatever drag is current. Targets are worked out afresh from the present state
 * and frames each time, so a layout change during a drag is taken into account at the next call.
 */
#include "editor/EditorDragController.h"

#include "items/MenuItemPresentation.h"

namespace quorvane {

EditorDragController::EditorDragController(Parts parts, Move move)
    : parts_(parts), move_(std::move(move)) {}

std::map<NativeMenuSection, Rect> EditorDragController::frames() const {
    // A zone that has no frame yet is left out, so it cannot be a target. Should two zones share a
    // section, emplace keeps the first.
    std::map<NativeMenuSection, Rect> frames;
    for (const auto& zone : parts_.zones) {
        if (zone->frame()) {
            frames.emplace(zone->section(), *zone->frame());
        }
    }
    return frames;
}

std::map<std::string, Rect> EditorDragController::draggableTiles() const {
    std::map<std::string, Rect> draggable;
    if (!parts_.state.editable()) {
        return draggable;
    }
    const auto frames = parts_.tiles.frames();
    for (const NativeMenuItem& item : parts_.state.items) {
        if (const auto frame = frames.find(item.id); item.isMovable && frame != frames.end()) {
            draggable.insert(*frame);
        }
    }
    return draggable;
}

std::optional<EditorDropDestination> EditorDragController::destination(
    Point point, const std::string& dragging) const {
    return EditorDropDestination::find(point, dragging, parts_.state.items, frames(),
                                       parts_.tiles.frames());
}

void EditorDragController::update(const std::string& id, Point point) {
    std::optional<NativeMenuItem> item;
    // The item is looked up only when a drag begins. Later calls reuse the stored copy, so the
    // drag survives even if a new state no longer lists the item, and the id passed then is not
    // consulted.
    if (drag_) {
        item = drag_->item;
    } else {
        for (const NativeMenuItem& shown : parts_.state.items) {
            if (shown.id == id) {
                item = shown;
                break;
            }
        }
    }
    if (item && item->isMovable) {
        drag_ = EditorDrag{std::move(*item), point};
        show();
    }
}

// Leaves the drag itself in place; the outline and floating title go away only when clear() runs.
void EditorDragController::drop(const std::string& id, Point point) {
    if (const auto target = destination(point, id)) {
        move_(id, target->section, target->slot.beforeID);
    }
}

void EditorDragController::clear() {
    drag_.reset();
    show();
}

void EditorDragController::show() {
    // Without a drag there is no target, so this same pass removes the outline from every zone.
    const auto target = drag_ ? destination(drag_->point, drag_->item.id) : std::nullopt;
    for (const auto& zone : parts_.zones) {
        zone->setTargeted(target && target->section == zone->section());
    }
    if (drag_) {
        parts_.feedback.show(title(drag_->item), drag_->point,
                             target ? std::optional(target->slot.line) : std::nullopt);
    } else {
        parts_.feedback.hide();
    }
}

std::string EditorDragController::title(const NativeMenuItem& item) const {
    // Prefers the title the tile already shows, so label and tile agree; an item without a tile
    // gets one computed from its presentation.
    if (const auto tile = parts_.tiles.find(item.id)) {
        return tile->title();
    }
    return MenuItemPresentation(item, parts_.strings).title();
}

}  // namespace quorvane
