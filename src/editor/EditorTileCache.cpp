/*
 * Keeps one tile per item identifier across updates. An update builds a new map by moving reusable
 * tiles out of the old one and making the missing ones, then detaches what is left behind and
 * swaps the maps. The lookups afterwards read only the finished map.
 */
#include "editor/EditorTileCache.h"

namespace quorvane {

EditorTileCache::EditorTileCache(EditorTile::Services services, std::weak_ptr<platform::View> space,
                                 EditorTile::Select select, std::function<void()> framed)
    : services_(services),
      space_(std::move(space)),
      select_(std::move(select)),
      framed_(std::move(framed)) {}

void EditorTileCache::update(const std::vector<NativeMenuItem>& items) {
    std::unordered_map<std::string, std::shared_ptr<EditorTile>> kept;
    kept.reserve(items.size());
    for (const NativeMenuItem& item : items) {
        // For a repeated identifier the first item wins and later ones are ignored.
        if (item.section == NativeMenuSection::otherDisplay || kept.contains(item.id)) {
            continue;
        }
        if (auto found = tiles_.find(item.id); found != tiles_.end()) {
            found->second->update(item);
            // Moving the pointer leaves a null entry under the same key, which marks the tile as
            // carried over for the loop below.
            kept.emplace(item.id, std::move(found->second));
        } else {
            kept.emplace(item.id, EditorTile::make(services_, item, space_, select_, framed_));
        }
    }
    // Entries still holding a tile were not reused. From tiles A and B with items B and C, B is
    // carried over, C is made, and only A's view is removed from its parent.
    for (const auto& [id, tile] : tiles_) {
        if (tile) {
            tile->view()->removeFromSuperview();
        }
    }
    tiles_ = std::move(kept);
}

std::shared_ptr<EditorTile> EditorTileCache::find(const std::string& id) const {
    const auto found = tiles_.find(id);
    return found == tiles_.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<platform::View>> EditorTileCache::views(
    const std::vector<NativeMenuItem>& items) const {
    std::vector<std::shared_ptr<platform::View>> views;
    views.reserve(items.size());
    for (const NativeMenuItem& item : items) {
        // Items without a tile are skipped, so the result can be shorter than `items` and its
        // indexes need not match.
        if (const auto tile = find(item.id)) {
            views.push_back(tile->view());
        }
    }
    return views;
}

std::map<std::string, Rect> EditorTileCache::frames() const {
    std::map<std::string, Rect> frames;
    for (const auto& [id, tile] : tiles_) {
        // A tile that has not reported a frame yet is left out instead of getting an empty
        // rectangle.
        if (tile->frame()) {
            frames.emplace(id, *tile->frame());
        }
    }
    return frames;
}

}  // namespace quorvane
