#pragma once

// The layout editor's tiles by item identifier: each update makes tiles for items new to the
// editor, brings the others up to date, and lets go of those whose items are no longer shown.
// A tile moved to another section is the same view, so its frame, its popover and a drag of it
// carry on.
//
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "editor/EditorTile.h"
#include "items/NativeMenuItem.h"

namespace quorvane {

class EditorTileCache {
  public:
    EditorTileCache(EditorTile::Services services, std::weak_ptr<platform::View> space,
                    EditorTile::Select select, std::function<void()> framed);

    // Every item but those on another display gets its tile.
    void update(const std::vector<NativeMenuItem>& items);
    std::shared_ptr<EditorTile> find(const std::string& id) const;
    // The tiles' views of `items`, in their order.
    std::vector<std::shared_ptr<platform::View>> views(
        const std::vector<NativeMenuItem>& items) const;
    // The frame each tile last reported.
    std::map<std::string, Rect> frames() const;
    std::size_t size() const { return tiles_.size(); }

  private:
    EditorTile::Services services_;
    std::weak_ptr<platform::View> space_;
    EditorTile::Select select_;
    std::function<void()> framed_;
    std::unordered_map<std::string, std::shared_ptr<EditorTile>> tiles_;
};

}  // namespace quorvane
