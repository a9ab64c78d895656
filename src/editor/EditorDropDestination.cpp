/*
 * Tries the editable sections in their fixed order and returns the first whose slot lookup
 * succeeds, so a point that fits two boxes goes to the visible section. The tiles handed to the
 * lookup keep the order of `items`, which is therefore the display order the slot is judged by.
 */
#include "editor/EditorDropDestination.h"

#include "editor/EditorOrderDraft.h"

namespace quorvane {

std::optional<EditorDropDestination> EditorDropDestination::find(
    Point point, const std::string& dragging, const std::vector<NativeMenuItem>& items,
    const std::map<NativeMenuSection, Rect>& sections, const std::map<std::string, Rect>& tiles) {
    for (const NativeMenuSection section : EditorOrderDraft::sections) {
        const auto bounds = sections.find(section);
        if (bounds == sections.end()) {
            continue;
        }
        std::vector<EditorDropSlot::Tile> others;
        for (const NativeMenuItem& item : items) {
            // Leaving out the dragged tile makes the slot relative to its neighbours: dragging b
            // within a, b, c offers just a and c.
            if (item.section != section || item.id == dragging) {
                continue;
            }
            // A tile not laid out yet stays in the list without a frame, so the lookup still sees
            // the whole section.
            const auto frame = tiles.find(item.id);
            others.push_back(
                {.id = item.id,
                 .movable = item.isMovable,
                 .frame = frame == tiles.end() ? std::nullopt : std::optional(frame->second)});
        }
        if (auto slot = EditorDropSlot::resolve(point, bounds->second, others)) {
            return EditorDropDestination{section, std::move(*slot)};
        }
    }
    return std::nullopt;
}

}  // namespace quorvane
