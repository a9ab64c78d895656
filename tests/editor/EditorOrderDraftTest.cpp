/*
 * Checks how a draft of menu bar moves is built and used: moves are applied to a reading, staged
 * and simplified, turned into a requested order and native steps, and compared with a later
 * reading. Bars are written as text that reading() parses, and describe() prints back just the
 * hidden and visible identifiers. Items between the anchors or on another display therefore vanish
 * from describe(), so a test that cares about them compares the item list or ids(). The table
 * tests stream the row's name into their checks, so a failing row names itself.
 */
#include "editor/EditorOrderDraft.h"

#include <gtest/gtest.h>

#include "editor/EditorTestSupport.h"
#include "items/NativeMenuError.h"

namespace quorvane {
namespace {

using namespace test;
using Move = EditorOrderDraft::Move;
using Step = EditorOrderDraft::NativeStep;

// Keeps the order of the whole list across sections, where describe() groups by section. This
// shows where an item sits relative to the between items.
std::vector<std::string> ids(const std::vector<NativeMenuItem>& items) {
    std::vector<std::string> result;
    for (const auto& item : items) {
        result.push_back(item.id);
    }
    return result;
}

TEST(EditorOrderDraftTest, ApplyMovesOneItem) {
    struct Case {
        const char* name;
        const char* reading;
        Move move;
        const char* expected;  // none: the move is refused
    };
    // A section-only move uses a fixed landing place: in front of the first visible item, or
    // behind the last hidden one. A precise move names its peer, so with H1 hidden and A B C
    // visible, moving H1 before B gives A H1 B C. The peer may be a fixed item, but it has to be
    // in the target section already.
    const Case cases[] = {
        {"section-only to visible goes first among the visible items", "H1 H2 | | A B",
         into("H2", V), "H1 | H2 A B"},
        {"section-only to hidden goes last among the hidden items", "H1 H2 | | A B", into("A", H),
         "H1 H2 A | B"},
        {"an item between the boundary and the toggle can be moved", "H1 | X | A", into("X", H),
         "H1 X | A"},
        {"precise before an item of the target section", "H1 | | A B C", before("H1", V, "B"),
         "| A H1 B C"},
        {"precise within its own section", "| | A B C", before("C", V, "A"), "| C A B"},
        {"precise without a peer goes to the end of the section", "H1 H2 | | A B", atEnd("A", H),
         "H1 H2 A | B"},
        {"precise before a fixed item", "H1 | | A clock!", before("H1", V, "clock"),
         "| A H1 clock"},
        {"precise before itself is refused", "| | A B", before("A", V, "A"), nullptr},
        {"precise before an item of another section is refused", "H1 | | A B", before("A", H, "B"),
         nullptr},
        {"precise before an unknown item is refused", "H1 | | A", before("A", H, "gone"), nullptr},
        {"an unknown item is refused", "H1 | | A", into("gone", H), nullptr},
        {"a fixed item is refused", "H1 | | A clock!", into("clock", H), nullptr},
        {"an item on another display is refused", "H1 | | A | W", into("W", V), nullptr},
    };
    for (const auto& c : cases) {
        auto items = reading(c.reading);
        // apply() changes the list in place, so the state to compare a refusal with has to be
        // copied first.
        const auto original = items;
        const bool applied = EditorOrderDraft::apply(c.move, items);
        EXPECT_EQ(applied, c.expected != nullptr) << c.name;
        if (c.expected) {
            EXPECT_EQ(describe(items), c.expected) << c.name;
        } else {
            // A refusal must leave the list untouched. Comparing whole items also covers the
            // between and other-display items, which describe() would leave out.
            EXPECT_EQ(items, original) << c.name;
        }
    }
}

// The second move starts from the result of the first, H2 B1 H1, so the two have to run in this
// order.
TEST(EditorOrderDraftTest, ApplySetsTheSectionAndPlacesInTheList) {
    // With no other visible item the moved one goes to the end of the list.
    auto items = reading("H1 H2 | B1 |");
    ASSERT_TRUE(EditorOrderDraft::apply(into("H1", V), items));
    EXPECT_EQ(ids(items), (std::vector<std::string>{"H2", "B1", "H1"}));
    // ids() carries no section, so an item put in the right place but left in its old section
    // would pass the check above.
    EXPECT_EQ(items.back().section, V);
    // A hidden move lands right after the last hidden item, before the between items.
    ASSERT_TRUE(EditorOrderDraft::apply(into("H1", H), items));
    EXPECT_EQ(ids(items), (std::vector<std::string>{"H2", "H1", "B1"}));
}

TEST(EditorOrderDraftTest, StageRecordsAndSimplifies) {
    struct Case {
        const char* name;
        const char* reading;
        // The drops are staged in this order; expectedMoves is what remains recorded after the
        // last one, and expectedShown is the bar those remaining moves produce.
        std::vector<Move> drops;
        std::vector<Move> expectedMoves;
        const char* expectedShown;
    };
    // Whether a drop into the item's own section is a real move depends on the draft. With
    // section-only moves recorded, it just forgets that item's earlier moves. After C was placed
    // precisely before A, giving C A B, dropping B into visible counts and yields B C A. An
    // earlier move is kept while a later one needs it: B can land before A among the hidden items
    // only because A was moved there first.
    const Case cases[] = {
        {"a drop into the section the item already has forgets its earlier moves",
         "H1 | | A B",
         {into("A", H), into("B", H), into("A", V)},
         {into("B", H)},
         "H1 B | A"},
        {"a drop into its own section never moves an unmoved item",
         "| | A B",
         {into("B", V)},
         {},
         "| A B"},
        {"moving out and back empties the draft",
         "H1 | | X A",
         {into("X", H), into("X", V)},
         {},
         "H1 | X A"},
        {"precisely out and back to where it was empties the draft",
         "H1 | | X A",
         {atEnd("X", H), before("X", V, "A")},
         {},
         "H1 | X A"},
        {"a drop before itself records nothing", "| | A B", {before("A", V, "A")}, {}, "| A B"},
        {"putting back also clears moves that only restate the menu bar",
         "H0 H1 | | A",
         {into("H0", V), before("H1", V, "A"), into("H1", H), into("H0", H)},
         {},
         "H0 H1 | A"},
        {"a drop that changes nothing records nothing",
         "| | A B C",
         {before("A", V, "B")},
         {},
         "| A B C"},
        {"a refused drop records nothing", "| | A clock!", {into("clock", H)}, {}, "| A clock"},
        {"a later move of the same item makes the earlier one redundant",
         "| | A B C D",
         {before("A", V, "D"), atEnd("A", V)},
         {atEnd("A", V)},
         "| B C D A"},
        {"moves that others rely on stay",
         "H1 | | A B",
         {atEnd("A", H), before("B", H, "A")},
         {atEnd("A", H), before("B", H, "A")},
         "H1 B A |"},
        {"with a precise move recorded, a drop into the own section is a real move",
         "| | A B C",
         {before("C", V, "A"), into("B", V)},
         {before("C", V, "A"), into("B", V)},
         "| B C A"},
        {"section-only moves to visible stack up at the front",
         "H1 H2 | | A",
         {into("H1", V), into("H2", V)},
         {into("H1", V), into("H2", V)},
         "| H2 H1 A"},
    };
    for (const auto& c : cases) {
        const auto items = reading(c.reading);
        EditorOrderDraft draft;
        for (const auto& drop : c.drops) {
            // The reading passed in stays the original one for the whole series; the effect of
            // earlier drops comes from the draft's own moves.
            draft.stage(drop, items);
        }
        // The two checks complement each other: a superfluous move left in the draft fails here,
        // while a simplification that changes the arrangement fails in the replay below.
        EXPECT_EQ(draft.moves, c.expectedMoves) << c.name;
        EXPECT_EQ(describe(shown(draft, items)), c.expectedShown) << c.name;
    }
}

TEST(EditorOrderDraftTest, DestinationsAndReferencedIDs) {
    EditorOrderDraft draft;
    // X is moved twice, and its last section wins, so it ends as visible. A is never moved but
    // still counts as referenced, because Y is to land before it.
    draft.moves = {into("X", H), before("Y", V, "A"), into("X", V), atEnd("Z", H)};
    EXPECT_EQ(draft.destinations(), (EditorOrderDraft::Destinations{{"X", V}, {"Y", V}, {"Z", H}}));
    EXPECT_EQ(draft.referencedIDs(), (std::set<std::string>{"A", "X", "Y", "Z"}));
    EXPECT_TRUE(EditorOrderDraft().destinations().empty());
    EXPECT_TRUE(EditorOrderDraft().referencedIDs().empty());
}

TEST(EditorOrderDraftTest, OrderHasBothEditableSectionsOnly) {
    // Neither B1, between the anchors, nor W, on another display, may appear, yet both editable
    // sections keep a key with an empty list. describe() prints a missing and an empty section
    // alike, so the map itself is compared.
    const auto order = EditorOrderDraft::order(reading("| B1 | | W"));
    EXPECT_EQ(order, (EditorOrderDraft::Order{{V, {}}, {H, {}}}));
}

TEST(EditorOrderDraftTest, RequestedOrderFailsWhenAMoveNoLongerApplies) {
    EditorOrderDraft draft;
    draft.moves = {atEnd("X", H), before("Y", V, "A")};
    // X goes behind H1 first, leaving Y B A visible; then Y lands before A, giving B Y A.
    EXPECT_EQ(describe(draft.requestedOrder(reading("H1 | | X Y B A"))), "H1 X | B Y A");

    struct Case {
        const char* name;
        const char* reading;
    };
    // The first three readings already defeat the move of X. In the last one X can still be moved,
    // but A is now hidden, so Y cannot land before it among the visible items. One refused move
    // fails the whole request, unlike shown(), which skips it.
    const Case cases[] = {
        {"a moved item vanished", "H1 | | Y B A"},
        {"a moved item became fixed", "H1 | | X! Y B A"},
        {"a moved item went to another display", "H1 | | Y B A | X"},
        {"the item to land before left the section", "H1 A | | X Y B"},
    };
    for (const auto& c : cases) {
        try {
            draft.requestedOrder(reading(c.reading));
            // Reached only when nothing was thrown, since the exception would have left the try
            // block at the call above.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const NativeMenuError& error) {
            EXPECT_EQ(error.which(), NativeMenuError::Case::missing) << c.name;
        }
    }
}

TEST(EditorOrderDraftTest, NativeSteps) {
    struct Case {
        const char* name;
        std::vector<Move> moves;
        // The arrangement to reach, with the moved items already in their new places; the steps
        // take their peers from it.
        EditorOrderDraft::Order order;
        std::vector<Step> expected;
    };
    // Steps run one after another, so a peer must already be in place when it is used. For A X Y B
    // with X and Y moved, Y is put before B and then X before Y. With nothing unmoved to the
    // right, as in A X Y, the chain starts from the left: X after A, then Y after X. Drafts
    // without precise moves ignore the order and give steps without a peer.
    const Case cases[] = {
        {"a stretch before an unmoved item is placed right to left",
         {before("X", V, "Y"), before("Y", V, "B")},
         {{V, {"A", "X", "Y", "B"}}, {H, {}}},
         {{"Y", V, "B", true}, {"X", V, "Y", true}}},
        {"a stretch at the end is chained left to right after its neighbour",
         {atEnd("X", V), atEnd("Y", V)},
         {{V, {"A", "X", "Y"}}, {H, {}}},
         {{"X", V, "A", false}, {"Y", V, "X", false}}},
        {"a lone item has no peer",
         {atEnd("X", V)},
         {{V, {"X"}}, {H, {}}},
         {{"X", V, std::nullopt, false}}},
        {"visible first, then hidden, several stretches each",
         {atEnd("P", H), before("X", V, "A"), before("Q", H, "H2"), before("Y", V, "B")},
         {{V, {"X", "A", "Y", "B", "C"}}, {H, {"Q", "H2", "H3", "P"}}},
         {{"X", V, "A", true}, {"Y", V, "B", true}, {"Q", H, "H2", true}, {"P", H, "H3", false}}},
        {"a section missing from the order gives no steps", {atEnd("X", H)}, {{V, {"A"}}}, {}},
        {"without precise moves, one step per move in recorded order",
         {into("X", H), into("Y", V), into("X", V)},
         {{V, {"X", "Y"}}, {H, {}}},
         {{"X", H, std::nullopt, true},
          {"Y", V, std::nullopt, true},
          {"X", V, std::nullopt, true}}},
    };
    for (const auto& c : cases) {
        EditorOrderDraft draft;
        draft.moves = c.moves;
        EXPECT_EQ(draft.nativeSteps(c.order), c.expected) << c.name;
    }
}

TEST(EditorOrderDraftTest, Matches) {
    // X has A and B as neighbours here, while Y has H1 on its left and nothing on its right.
    const EditorOrderDraft::Order requested{{V, {"A", "X", "B"}}, {H, {"H1", "Y"}}};
    struct Case {
        const char* name;
        EditorOrderDraft::Destinations changes;
        const char* actual;
        bool expected;
    };
    // Only the changed items are checked, by section and direct neighbours. C A X B therefore
    // still matches for X, but A X C B does not, because C has come between X and B. Having no
    // neighbour on a side counts as equal when the request has none there either. With no changes,
    // even an empty bar matches.
    const Case cases[] = {
        {"same neighbours", {{"X", V}, {"Y", H}}, "H1 Y | | A X B", true},
        {"items away from the changed ones may differ", {{"X", V}}, "Y H1 | | C A X B", true},
        {"a neighbour missing at the end on both sides", {{"Y", H}}, "H0 H1 Y | | B A", true},
        {"right section, other left neighbour", {{"X", V}}, "H1 Y | | X A B", false},
        {"right section, other right neighbour", {{"X", V}}, "H1 Y | | A X C B", false},
        {"wrong section", {{"Y", H}}, "H1 | | A X B Y", false},
        {"changed item missing", {{"X", V}}, "H1 Y | | A B", false},
        {"changed item not in the requested order", {{"Z", V}}, "H1 Y | | A X B Z", false},
        {"no changes", {}, "|", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EditorOrderDraft::matches(requested, c.changes, reading(c.actual)), c.expected)
            << c.name;
    }
    // A section the request lacks cannot match.
    EXPECT_FALSE(EditorOrderDraft::matches({{V, {"X"}}}, {{"Y", H}}, reading("Y | | X")));
}

}  // namespace
}  // namespace quorvane
