// Where a dragged tile lands in the layout editor: the section under the pointer among visible
// and hidden, and the slot among that section's other tiles.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "editor/EditorDropDestination.h"
#include "editor/EditorTestSupport.h"

namespace quorvane::test {
namespace {

// Two boxes, visible above hidden, with a row of 80-point tiles each; "between" below them.
const std::map<NativeMenuSection, Rect> boxes{
    {V, Rect(0, 0, 400, 100)},
    {H, Rect(0, 120, 400, 100)},
    {B, Rect(0, 240, 400, 100)},
};

// Gives each item the next place in its own section's row, counted from zero by operator[], which
// starts a new section at 0. In "V1 V2 clock!" the clock has index 2 and so x = 14 + 84 * 2 = 182.
// Items whose section has no box get no tile.
std::map<std::string, Rect> rowsOf(const std::vector<NativeMenuItem>& items) {
    std::map<std::string, Rect> tiles;
    std::map<NativeMenuSection, int> next;
    for (const auto& item : items) {
        const auto box = boxes.find(item.section);
        if (box != boxes.end()) {
            const int index = next[item.section]++;
            tiles[item.id] = Rect(14 + 84 * index, box->second.y + 30, 80, 58);
        }
    }
    return tiles;
}

TEST(LayoutEditorDropDestinationTest, FindsTheSectionAndTheSlotUnderThePointer) {
    const auto items = reading("H1 H2 | B1 | V1 V2 clock!");
    const auto tiles = rowsOf(items);
    struct Case {
        const char* name;
        Point point;
        std::string dragging;
        std::optional<NativeMenuSection> section;
        std::optional<std::string> before;
    };
    // A pointer at x 100 lies just inside H2, which spans 98 to 178, so the slot is before H2.
    // When V2 itself is dragged from the same place in its row, its own tile is skipped and the
    // clock comes next. An empty "before" in a found section means its end.
    const Case cases[] = {
        {"before the second hidden tile", {100, 160}, "V1", H, "H2"},
        {"right of the last hidden tile: at the end", {390, 160}, "V1", H, std::nullopt},
        {"never right of the fixed clock", {390, 60}, "H1", V, "clock"},
        {"before the first visible tile", {20, 60}, "H1", V, "V1"},
        {"over its own place: before the next tile, not itself", {110, 60}, "V2", V, "clock"},
        {"between the boxes: nowhere", {200, 110}, "V1", std::nullopt, std::nullopt},
        {"the between section never takes a drop", {100, 280}, "V1", std::nullopt, std::nullopt},
        {"outside every box", {500, 60}, "V1", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto found = EditorDropDestination::find(c.point, c.dragging, items, boxes, tiles);
        EXPECT_EQ(found.has_value(), c.section.has_value()) << c.name;
        // Both must hold a value before they are dereferenced; a mismatch is already reported by
        // the check above.
        if (found && c.section) {
            EXPECT_EQ(found->section, *c.section) << c.name;
            EXPECT_EQ(found->slot.beforeID, c.before) << c.name;
        }
    }
}

TEST(LayoutEditorDropDestinationTest, ASectionNotLaidOutYetTakesNoDrop) {
    const auto items = reading("H1 | | V1");
    const auto tiles = rowsOf(items);
    const std::map<NativeMenuSection, Rect> onlyVisible{{V, boxes.at(V)}};
    // The point lies in the hidden box and H1 has a tile there, but the map passed in lacks that
    // box, so nothing is found.
    EXPECT_FALSE(EditorDropDestination::find({100, 160}, "V1", items, onlyVisible, tiles));
    // An empty section takes the drop at its start.
    const auto empty = reading("| | V1");
    const auto found = EditorDropDestination::find({100, 160}, "V1", empty, boxes, rowsOf(empty));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->section, H);
    EXPECT_EQ(found->slot.beforeID, std::nullopt);
    // With no tile to stand beside, the line is placed from the box: 14 points in from its left
    // edge and 40 below its top at 120.
    EXPECT_EQ(found->slot.line, Rect(14, 160, 3, 62));
}

}  // namespace
}  // namespace quorvane::test
