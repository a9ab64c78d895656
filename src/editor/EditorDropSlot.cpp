/*
 * Works in three stages: it picks a slot index from the tiles that have a frame, lowers it to just
 * after the last movable tile, then turns it into a tile identifier and a marker. Slot numbers
 * count positions in the full tile list, so tiles without a frame still take up a number. Lowering
 * the slot throws the marker away, and a later stage rebuilds it from the tiles beside the new
 * slot.
 */
#include "editor/EditorDropSlot.h"

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

struct Framed {
    // Position in `tiles`, not in the filtered list, so it can be used as a slot directly.
    std::size_t index;
    Rect frame;
};

// For a tile spanning x 100 to 140 this marker covers 97 to 100, and lineAfter covers 141 to 144.
Rect lineBefore(const Rect& frame) {
    return {frame.minX() - 3, frame.minY() - 2, 3, frame.maxY() - frame.minY() + 4};
}

Rect lineAfter(const Rect& frame) {
    return {frame.maxX() + 1, frame.minY() - 2, 3, frame.maxY() - frame.minY() + 4};
}

}  // namespace

std::optional<EditorDropSlot> EditorDropSlot::resolve(Point point, const Rect& bounds,
                                                      const std::vector<Tile>& tiles) {
    if (!bounds.contains(point)) {
        return std::nullopt;
    }

    std::vector<Framed> framed;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (tiles[i].frame) {
            framed.push_back({i, *tiles[i].frame});
        }
    }

    std::size_t slot = 0;
    std::optional<Rect> line;
    if (!framed.empty()) {
        // The row nearest to the pointer, left to right.
        const auto reference = std::ranges::min_element(
            framed, {}, [&](const Framed& tile) { return std::abs(tile.frame.midY() - point.y); });
        std::vector<Framed> row;
        for (const auto& tile : framed) {
            // Tiles whose vertical centres differ by less than 1 count as one row.
            if (std::abs(tile.frame.midY() - reference->frame.midY()) < 1) {
                row.push_back(tile);
            }
        }
        std::ranges::stable_sort(row, {}, [](const Framed& tile) { return tile.frame.minX(); });

        const auto& first = framed.front();
        const auto& last = framed.back();
        if (first.frame.minY() > point.y) {
            slot = first.index;
            line = lineBefore(first.frame);
        } else if (last.frame.maxY() < point.y) {
            slot = last.index + 1;
            line = lineAfter(last.frame);
        } else if (const auto right = std::ranges::find_if(
                       row, [&](const Framed& tile) { return tile.frame.midX() > point.x; });
                   right != row.end()) {
            slot = right->index;
            line = lineBefore(right->frame);
        } else {
            slot = row.back().index + 1;
            line = lineAfter(row.back().frame);
        }
    }

    const auto lastMovable = std::ranges::find_if(tiles.rbegin(), tiles.rend(), &Tile::movable);
    if (lastMovable != tiles.rend()) {
        // The reverse distance is the tile's index plus one: with the last movable tile at index 2
        // of 5, the limit is 3, so slot 5 becomes 3.
        const auto limit = static_cast<std::size_t>(std::distance(lastMovable, tiles.rend()));
        if (limit < slot) {
            slot = limit;
            line.reset();
        }
    } else if (slot > 0) {
        slot = 0;
        line.reset();
    }

    if (tiles.empty()) {
        return EditorDropSlot{std::nullopt, Rect(bounds.minX() + 14, bounds.minY() + 40, 3, 62)};
    }

    // Still empty when the slot was lowered or no tile has a frame.
    if (!line) {
        if (slot < tiles.size() && tiles[slot].frame) {
            line = lineBefore(*tiles[slot].frame);
        } else if (slot > 0 && tiles[slot - 1].frame) {
            line = lineAfter(*tiles[slot - 1].frame);
        } else {
            return std::nullopt;
        }
    }
    return EditorDropSlot{
        slot < tiles.size() ? std::optional(tiles[slot].id) : std::nullopt,
        *line,
    };
}

}  // namespace quorvane
