#pragma once

// The layout editor's side of a drag: which tiles the drag surface may drag (none while moves
// are not allowed), the drag under way, where it would drop, and what shows it (the target
// zone's outline, the insertion line, the floating title). A drop becomes a precise move of
// the model; a drop where no section takes it does nothing.
//
// Main thread only. It reads the editor's current state, zones and tiles, which outlive it.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/StringTable.h"
#include "editor/EditorDrag.h"
#include "editor/EditorDragFeedback.h"
#include "editor/EditorDropDestination.h"
#include "editor/EditorTileCache.h"
#include "editor/EditorViewState.h"
#include "editor/MenuBarZone.h"

namespace quorvane {

class EditorDragController {
  public:
    using Move = std::function<void(const std::string& id, NativeMenuSection section,
                                    const std::optional<std::string>& before)>;

    struct Parts {
        const EditorViewState& state;
        const std::vector<std::shared_ptr<MenuBarZone>>& zones;
        const EditorTileCache& tiles;
        EditorDragFeedback& feedback;
        const StringTable& strings;
    };

    EditorDragController(Parts parts, Move move);

    const std::optional<EditorDrag>& drag() const { return drag_; }
    // The zones' last reported frames.
    std::map<NativeMenuSection, Rect> frames() const;
    // The tiles of movable items with a frame, while moves are allowed.
    std::map<std::string, Rect> draggableTiles() const;
    std::optional<EditorDropDestination> destination(Point point,
                                                     const std::string& dragging) const;

    // The drag surface's actions.
    void update(const std::string& id, Point point);
    void drop(const std::string& id, Point point);
    void clear();
    // Shows the drag as it is now, after the editor's state changed.
    void show();

  private:
    std::string title(const NativeMenuItem& item) const;

    Parts parts_;
    Move move_;
    std::optional<EditorDrag> drag_;
};

}  // namespace quorvane
