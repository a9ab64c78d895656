#pragma once

// Where a tile dragged over one section of the layout editor would land: before which tile, and
// where to draw the insertion line. A pure function of plain geometry, in the drag surface's
// flipped coordinates (y grows downwards).

#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"

namespace quorvane {

struct EditorDropSlot {
    // One tile of the section under the pointer, in display order (left to right, then top to
    // bottom), never the dragged one. `frame` is none while the tile has not been laid out.
    struct Tile {
        std::string id;
        bool movable = true;
        std::optional<Rect> frame;
    };

    std::optional<std::string> beforeID;  // none: at the end of the section
    Rect line;                            // the insertion marker

    // The slot for `point` over a section whose box is `bounds`; none when the point is outside
    // the box, or no tile near the slot has been laid out yet. Nothing lands right of the last
    // movable tile, so fixed items at the end of a section stay last.
    static std::optional<EditorDropSlot> resolve(Point point, const Rect& bounds,
                                                 const std::vector<Tile>& tiles);

    friend bool operator==(const EditorDropSlot&, const EditorDropSlot&) = default;
};

}  // namespace quorvane
