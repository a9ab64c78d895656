// The simulated user arranging the menu bar in the layout editor window: dragging tiles and
// using their popovers, in both ways of applying (the position table from 27.0.0 on, drags
// before), and what a drag and a popover do when the model changes under them.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "editor/EditorWindowFixture.h"

namespace quorvane::test {
namespace {

class LayoutEditorFlowTest : public EditorWindowTest {
  protected:
    // Presses Done and waits for the apply and the window's closing.
    void finish() {
        click("Quorvane.editor.done");
        settle();
    }
    // The menu bar as the editor reads it when it opens again.
    std::string readAgain() {
        show();
        return sections(model().observedItems().get());
    }
    Point beforeTile(std::string_view title) {
        const Rect frame = globalFrame(tile(title));
        return {frame.minX() + 4, frame.midY()};
    }
    std::string pending(std::int64_t count) { return strings.format("editor.pending", {count}); }
};

TEST_F(LayoutEditorFlowTest, ATileDraggedIntoTheHiddenSectionLandsBeforeTheTileItIsDroppedOn) {
    for (const std::string_view version : {tableSystem, dragSystem}) {
        SCOPED_TRACE(version);
        startBar("A B | | C D clock!", version);
        show();
        const Point from = center(tile("D"));
        const Point to = beforeTile("B");

        press(from);
        moveTo(from, to, 6);
        ASSERT_TRUE(editor().drag().has_value());
        EXPECT_EQ(editor().drag()->item.title, "D");
        EXPECT_EQ(editor().drag()->point, inContent(to));
        EXPECT_TRUE(isTargeted(H));
        EXPECT_FALSE(isTargeted(V));
        const Rect b = editor().tiles().at(id("B"));
        EXPECT_EQ(insertionLine(), Rect(b.minX() - 3, b.minY() - 2, 3, b.height + 4));
        const auto& feedback = editor().feedback();
        EXPECT_EQ(feedback.floatingTitle(), "D");
        ASSERT_TRUE(feedback.floatingLabel().has_value());
        EXPECT_EQ(feedback.floatingLabel()->origin(),
                  Point(inContent(to).x + 8, inContent(to).y + 6));
        // The line, the capsule and the title, all in one layer.
        EXPECT_GT(feedback.floatingLabel()->width, 20);
        EXPECT_EQ(feedback.view()->shapes().size(), 3u);
        EXPECT_TRUE(model().draft()->moves.empty()) << "nothing moves before the drop";

        release(to);
        EXPECT_FALSE(editor().drag().has_value());
        EXPECT_FALSE(isTargeted(H));
        EXPECT_FALSE(insertionLine().has_value());
        EXPECT_EQ(sections(model().items()), "A D B | | C clock");
        EXPECT_TRUE(showsText(pending(1)));
        EXPECT_TRUE(globalFrame("Quorvane.zone.hidden").contains(center(tile("D"))));

        finish();
        EXPECT_FALSE(window().isVisible()) << model().message()->value_or("");
        EXPECT_EQ(readAgain(), "A D B | | C clock");
    }
}

// A long visible section: with the pointer held still near the bottom edge of the scroll view,
// the content scrolls on by itself, tick after tick until its end, and the hidden section below
// comes into view for the drop.
TEST_F(LayoutEditorFlowTest, APointerRestingAtTheBottomEdgeScrollsTheContentToItsEnd) {
    // Long enough to scroll, short enough that no extra stands under this application's menus,
    // which the bar shows on the left while the editor is in front.
    std::string visible;
    for (int i = 0; i < 32; ++i) {
        visible += " V" + std::to_string(i);
    }
    startBar("A B | |" + visible + " clock!");
    show();
    auto& scroll = dynamic_cast<platform::ScrollView&>(*view("Quorvane.editor.scroll"));
    ASSERT_EQ(scroll.documentVisibleRect().minY(), 0);
    const double hiddenAt = editor().frames().at(H).minY();
    ASSERT_GT(hiddenAt, scroll.documentVisibleRect().maxY())
        << "the hidden section starts out of view";

    sim::DesktopUser& hand = user();
    hand.press(tile("V0"));
    // Six points above the visible part's bottom edge, inside the band where it scrolls.
    sim::UserTarget nearBottom("Quorvane.editor.scroll");
    nearBottom.anchor = sim::UserTarget::Anchor::bottom;
    nearBottom.offset = {0, -5};
    hand.move(nearBottom);
    const double movedBy = scroll.documentVisibleRect().minY();
    env.fastForwardBy(seconds(0.25));
    const double later = scroll.documentVisibleRect().minY();
    EXPECT_GT(later, movedBy) << "the content scrolls while the pointer rests";
    env.fastForwardBy(seconds(10));
    const Rect end = scroll.documentVisibleRect();
    EXPECT_EQ(end.maxY(), editor().content()->frame().height) << "and stops at the end";
    EXPECT_TRUE(end.contains(editor().frames().at(H).center()));

    hand.move("Quorvane.zone.hidden");
    hand.release();
    env.runUntilIdle();
    EXPECT_EQ(sections(model().items()).substr(0, 11), "A B V0 | | ")
        << "dropped at the end of the hidden section, scrolled into view";
}

TEST_F(LayoutEditorFlowTest, APopoversMoveButtonMovesTheItemIntoThatSection) {
    struct Case {
        std::string_view version;
        std::string applied;
    };
    // The table puts a visible item first; a drag leaves it where the system drops it.
    for (const Case& c :
         {Case{tableSystem, "B C | | A D clock"}, Case{dragSystem, "B C | | D A clock"}}) {
        SCOPED_TRACE(c.version);
        const std::string_view version = c.version;
        startBar("A B | | C D clock!", version);
        show();

        click(tile("C"));
        EXPECT_EQ(editor().choice(), std::optional(id("C")));
        EXPECT_TRUE(showsText("C"));
        EXPECT_FALSE(shows("Quorvane.move.visible")) << "C is visible already";
        click("Quorvane.move.hidden");
        EXPECT_FALSE(editor().choice().has_value());
        EXPECT_FALSE(shows("Quorvane.move.hidden")) << "the popover closes";
        EXPECT_EQ(sections(model().items()), "A B C | | D clock");

        // From hidden the other way, and from between to either.
        click(tile("A"));
        EXPECT_FALSE(shows("Quorvane.move.hidden"));
        click("Quorvane.move.visible");
        EXPECT_EQ(sections(model().items()), "B C | | A D clock");
        EXPECT_TRUE(showsText(pending(2)));

        finish();
        EXPECT_FALSE(window().isVisible()) << model().message()->value_or("");
        EXPECT_EQ(readAgain(), c.applied);
    }
}

TEST_F(LayoutEditorFlowTest, AnItemBetweenOffersBothSections) {
    startBar("A | B | C clock!");
    show();
    click(tile("B"));
    EXPECT_TRUE(shows("Quorvane.move.visible"));
    EXPECT_TRUE(shows("Quorvane.move.hidden"));
}

TEST_F(LayoutEditorFlowTest, AFixedTileShowsTheLockPopoverAndCannotBeDragged) {
    startBar("A B | | C clock!");
    show();
    click(tile("clock"));
    EXPECT_EQ(editor().choice(), std::optional(id("clock")));
    EXPECT_TRUE(showsText(text("layout.error.fixed")));
    EXPECT_FALSE(shows("Quorvane.move.visible"));
    EXPECT_FALSE(shows("Quorvane.move.hidden"));
    // The lock popover is 260 points wide, its text wrapped into it.
    const std::string screen = transcript();
    const auto popover = screen.find(" popover ");
    ASSERT_NE(popover, std::string::npos);
    const std::string line = screen.substr(popover, screen.find('\n', popover) - popover);
    EXPECT_NE(line.find(" 260x"), std::string::npos) << line;

    const Point from = center(tile("clock"));
    const Point to = beforeTile("B");
    press(from);
    moveTo(from, to);
    EXPECT_FALSE(editor().drag().has_value());
    EXPECT_FALSE(isTargeted(H));
    release(to);
    EXPECT_TRUE(model().draft()->moves.empty());
    EXPECT_EQ(sections(model().items()), "A B | | C clock");
}

TEST_F(LayoutEditorFlowTest, ADropOutsideBothSectionsChangesNothing) {
    startBar("A B | | C D clock!");
    show();
    const Rect visible = globalFrame("Quorvane.zone.visible");
    const Rect hidden = globalFrame("Quorvane.zone.hidden");
    const Point between{visible.midX(), (visible.maxY() + hidden.minY()) / 2};
    const Point header{visible.midX(), globalFrame("Quorvane.editor.scroll").minY() - 10};
    for (const Point to : {between, header}) {
        const Point from = center(tile("D"));
        press(from);
        moveTo(from, to);
        EXPECT_TRUE(editor().drag().has_value());
        EXPECT_FALSE(isTargeted(H));
        EXPECT_FALSE(isTargeted(V));
        EXPECT_FALSE(insertionLine().has_value());
        release(to);
        EXPECT_FALSE(editor().drag().has_value());
        EXPECT_TRUE(model().draft()->moves.empty());
        EXPECT_FALSE(shows("Quorvane.editor.cancel"));
    }
}

TEST_F(LayoutEditorFlowTest, AMoveOfThreePointsIsAClickAndFourPointsADrag) {
    startBar("A B | | C D clock!");
    show();
    const Point from = center(tile("D"));

    press(from);
    moveTo(from, {from.x + 3, from.y}, 3);
    EXPECT_FALSE(editor().drag().has_value());
    release({from.x + 3, from.y});
    EXPECT_EQ(editor().choice(), std::optional(id("D")));
    EXPECT_TRUE(shows("Quorvane.move.hidden"));

    // The press outside the popover closes it.
    press(from);
    EXPECT_FALSE(editor().choice().has_value());
    moveTo(from, {from.x + 4, from.y}, 1);
    EXPECT_TRUE(editor().drag().has_value());
    release({from.x + 4, from.y});
    EXPECT_FALSE(editor().choice().has_value());
    EXPECT_FALSE(shows("Quorvane.move.hidden"));
}

TEST_F(LayoutEditorFlowTest, ADragGoesOnThroughAReadingThatFinishesWhileItIsHeld) {
    startBar("A B | | C D clock!");
    show();
    const auto* dragged = view(tile("D"));
    const Point from = center(tile("D"));
    const Point to = beforeTile("B");
    press(from);
    moveTo(from, {from.x, (from.y + to.y) / 2});
    ASSERT_TRUE(editor().drag().has_value());

    model().refresh(LayoutEditorModel::MessageReset::clear, LayoutEditorModel::RecoveryRetry::yes);
    env.runUntilIdle();
    ASSERT_TRUE(model().loading().get());
    settle();
    EXPECT_TRUE(editor().drag().has_value());
    EXPECT_EQ(view(tile("D")), dragged) << "the tile is the same view";

    moveTo({from.x, (from.y + to.y) / 2}, to);
    EXPECT_TRUE(isTargeted(H));
    release(to);
    EXPECT_EQ(sections(model().items()), "A D B | | C clock");
}

TEST_F(LayoutEditorFlowTest, AnOpenPopoverStaysOpenThroughUpdatesOfTheModel) {
    startBar("A B | | C D clock!");
    show();
    click(tile("C"));
    ASSERT_TRUE(shows("Quorvane.move.hidden"));
    const auto* popoverButton = view("Quorvane.move.hidden");

    model().refresh(LayoutEditorModel::MessageReset::clear, LayoutEditorModel::RecoveryRetry::no);
    settle();
    model().move(id("A"), NativeMenuSection::visible);
    env.runUntilIdle();
    EXPECT_EQ(editor().choice(), std::optional(id("C")));
    EXPECT_EQ(view("Quorvane.move.hidden"), popoverButton);

    // Its item moved another way meanwhile: the buttons follow the section it is in now.
    model().move(id("C"), NativeMenuSection::hidden);
    env.runUntilIdle();
    EXPECT_TRUE(shows("Quorvane.move.visible"));
    EXPECT_FALSE(shows("Quorvane.move.hidden"));
}

TEST_F(LayoutEditorFlowTest, APopoverWhoseItemIsNoLongerReadCloses) {
    startBar("A B | | C D clock!");
    show();
    click(tile("C"));
    ASSERT_TRUE(shows("Quorvane.move.hidden"));
    world().setAccessibilityTrusted(false);
    model().refresh(LayoutEditorModel::MessageReset::clear, LayoutEditorModel::RecoveryRetry::no);
    settle();
    EXPECT_FALSE(editor().choice().has_value());
    EXPECT_FALSE(shows("Quorvane.move.hidden"));
}

}  // namespace
}  // namespace quorvane::test
