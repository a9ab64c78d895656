/*
 * Checks how a pointer position over a section's box turns into a drop slot: the tile to land
 * before, or none for the end, and the insertion line to draw. The helpers build tiles from a
 * short pattern and compute the expected lines from the same cell geometry, so the cases only name
 * tile indexes. A table covers halves of tiles, row ends, fixed tiles and missing frames on one
 * box, and separate tests cover a moved box, a fixed tile without a frame and a list order that
 * runs against the frames.
 */
#include "editor/EditorDropSlot.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using Tile = EditorDropSlot::Tile;

// A section box at (0, 0), 400 × 200, with tiles 80 × 58 laid out in rows of four from
// (14, 40), 4 points apart and rows 6 points apart: tile n of a row starts at x = 14 + 84n, the
// first row spans y 40–98, the second 104–162.
const Rect bounds(0, 0, 400, 200);

// The index counts across rows of four: cell(5) is column 1 of row 1, at x = 14 + 84 = 98 and y =
// 40 + 64 = 104.
Rect cell(int index) {
    return Rect(14 + 84 * (index % 4), 40 + 64 * (index / 4), 80, 58);
}

std::vector<Tile> grid(const std::string& pattern) {
    // One character per tile: "m" movable, "f" fixed, "?" movable and not laid out yet.
    std::vector<Tile> tiles;
    // Identifiers follow the position in the pattern, so "m?f" gives A movable with a frame, B
    // movable without one and C fixed with a frame.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        Tile tile{std::string(1, static_cast<char>('A' + i)), pattern[i] != 'f', std::nullopt};
        if (pattern[i] != '?') {
            tile.frame = cell(static_cast<int>(i));
        }
        tiles.push_back(tile);
    }
    return tiles;
}

// The line fills the 3 points left of the tile and reaches 2 points past it above and below, hence
// 58 + 4 = 62 high. For tile 1 it starts at x = 95, y = 38.
Rect lineBefore(int index) {
    const auto frame = cell(index);
    return Rect(frame.minX() - 3, frame.minY() - 2, 3, 62);
}

// Within a row this equals lineBefore(index + 1): after tile 1 and before tile 2 both start at x =
// 179. They differ only at a row's end, where lineAfter(3) stays in the first row and
// lineBefore(4) opens the second.
Rect lineAfter(int index) {
    const auto frame = cell(index);
    return Rect(frame.maxX() + 1, frame.minY() - 2, 3, 62);
}

TEST(EditorDropSlotTest, Resolve) {
    struct Case {
        const char* name;
        const char* tiles;
        Point point;
        // An empty optional means no slot at all, while a slot whose beforeID is empty means the
        // end of the section.
        std::optional<EditorDropSlot> expected;
    };
    // Tile B spans x 98–178 with its middle at 138, so 100 lands before B and 140 before C. At y =
    // 100 the first row is 2 points away and the second 4, so the first wins. In the outside case
    // x = 400 is the box's right edge, which no longer counts as inside.
    const Case cases[] = {
        {"left half of a tile lands before it",
         "mmmmmm",
         {100, 60},
         EditorDropSlot{"B", lineBefore(1)}},
        {"right half of a tile lands before the next",
         "mmmmmm",
         {140, 60},
         EditorDropSlot{"C", lineBefore(2)}},
        {"right of a full row lands before the next row",
         "mmmmmm",
         {370, 60},
         EditorDropSlot{"E", lineAfter(3)}},
        {"right of the last tile lands at the end",
         "mmmmmm",
         {300, 120},
         EditorDropSlot{std::nullopt, lineAfter(5)}},
        {"above the first row lands first, whatever x",
         "mmmmmm",
         {300, 10},
         EditorDropSlot{"A", lineBefore(0)}},
        {"below the last row lands at the end, whatever x",
         "mmmmmm",
         {20, 190},
         EditorDropSlot{std::nullopt, lineAfter(5)}},
        {"between two rows takes the nearer row",
         "mmmmmm",
         {20, 100},
         EditorDropSlot{"A", lineBefore(0)}},
        {"nothing lands right of the last movable tile",
         "mmmmff",
         {300, 120},
         EditorDropSlot{"E", lineBefore(4)}},
        {"a point over the fixed tiles lands before them too",
         "mmmmmff",
         {200, 120},
         EditorDropSlot{"F", lineBefore(5)}},
        {"left of the fixed tiles is still allowed",
         "mmf",
         {20, 60},
         EditorDropSlot{"A", lineBefore(0)}},
        {"with every tile fixed, only the front is left",
         "ff",
         {150, 60},
         EditorDropSlot{"A", lineBefore(0)}},
        {"an empty section has the line at its start",
         "",
         {200, 100},
         EditorDropSlot{std::nullopt, Rect(14, 40, 3, 62)}},
        {"outside the box there is no slot", "mm", {400, 60}, std::nullopt},
        {"no tile laid out: no slot", "??", {100, 60}, std::nullopt},
        {"before a tile not laid out yet, the line goes after its neighbour",
         "mm?",
         {300, 190},
         EditorDropSlot{"C", lineAfter(1)}},
        {"the limit counts movable tiles not laid out yet",
         "m?f",
         {300, 60},
         EditorDropSlot{"C", lineBefore(2)}},
    };
    for (const auto& c : cases) {
        const auto slot = EditorDropSlot::resolve(c.point, bounds, grid(c.tiles));
        // Asserted so that the fields are read only when both slots exist; cases without a slot
        // have nothing more to compare.
        ASSERT_EQ(slot.has_value(), c.expected.has_value()) << c.name;
        if (slot) {
            EXPECT_EQ(slot->beforeID, c.expected->beforeID) << c.name;
            EXPECT_EQ(slot->line, c.expected->line) << c.name;
        }
    }
}

// The line keeps its offset of (14, 40) from the box's corner: 500 + 14 and 300 + 40.
TEST(EditorDropSlotTest, EmptySectionLineFollowsTheBox) {
    const auto slot = EditorDropSlot::resolve({510, 320}, Rect(500, 300, 200, 120), {});
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->beforeID, std::nullopt);
    EXPECT_EQ(slot->line, Rect(514, 340, 3, 62));
}

TEST(EditorDropSlotTest, LimitWithTheNextTileNotLaidOutDrawsAfterTheLastMovable) {
    // The first fixed tile has no frame yet; the pointer is right of the second.
    auto tiles = grid("mmff");
    // C still limits the drop, as the first fixed tile, but has no frame to draw against, so the
    // line is expected after B.
    tiles[2].frame.reset();
    const auto slot = EditorDropSlot::resolve({370, 60}, bounds, tiles);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->beforeID, "C");
    EXPECT_EQ(slot->line, lineAfter(1));
}

TEST(EditorDropSlotTest, RowsAreReadLeftToRightWhateverTheListOrder) {
    // A right-to-left row: the list order still decides the slot index, the frames decide which
    // tile the pointer is left of.
    std::vector<Tile> tiles = {{"A", true, cell(2)}, {"B", true, cell(1)}, {"C", true, cell(0)}};
    // x = 150 is past B's middle at 138 and before A's at 222, so the drop goes before A, although
    // A precedes B in the list.
    const auto slot = EditorDropSlot::resolve({150, 60}, bounds, tiles);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->beforeID, "A");
    EXPECT_EQ(slot->line, lineBefore(2));
}

}  // namespace
}  // namespace quorvane
