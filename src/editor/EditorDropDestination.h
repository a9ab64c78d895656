#pragma once

// Where a tile dragged to a point of the layout editor's content would land: the visible
// section, then the hidden one, each only when its box has been laid out, with the slot
// EditorDropSlot finds among that section's other tiles. Nothing ever drops into `between` or
// `otherDisplay`. A pure function of the editor's frames, in the content's coordinates.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "editor/EditorDropSlot.h"
#include "items/NativeMenuItem.h"
#include "items/NativeMenuSection.h"

namespace quorvane {

struct EditorDropDestination {
    NativeMenuSection section = NativeMenuSection::visible;
    EditorDropSlot slot;

    // `items` in the editor's order, `sections` the boxes' frames, `tiles` the tiles' frames.
    static std::optional<EditorDropDestination> find(
        Point point, const std::string& dragging, const std::vector<NativeMenuItem>& items,
        const std::map<NativeMenuSection, Rect>& sections,
        const std::map<std::string, Rect>& tiles);

    friend bool operator==(const EditorDropDestination&, const EditorDropDestination&) = default;
};

}  // namespace quorvane
