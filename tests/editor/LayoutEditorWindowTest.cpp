// The layout editor's window as the application hosts it: made once, shown, refreshed when it
// becomes key, finished, cancelled and closed, and refusing to close while items are moved.

#include <gtest/gtest.h>

#include <memory>

#include "editor/EditorWindowFixture.h"

namespace quorvane::test {
namespace {

// Follows the one window that the host keeps across openings, together with the model and the menu
// bar behind it. Showing makes the bar arrange and the model active, and closing undoes both and
// lets the bar fold again. An apply runs between pressing Done and settle(), and what a test does
// in that gap is its point: close attempts must fail there, and a miniaturised window must stay as
// it is. Success closes the window, failure keeps it.
class LayoutEditorWindowTest : public EditorWindowTest {};

TEST_F(LayoutEditorWindowTest, ShowingTheEditorMakesTheWindowOnceAndBringsItToTheFront) {
    startBar("A B | | C clock!");
    EXPECT_EQ(host().editorWindow(), nullptr) << "no window before the editor is first shown";
    // Removed first, so that finding the flag set further down proves that showing the editor set
    // it.
    platform_->userDefaults.remove("hasShownLayoutEditor");
    show();

    const auto shown = host().editorWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->title(), text("editor.title"));
    EXPECT_EQ(shown->styleMask(), platform::WindowStyleMask{15});
    // The window must outlive its closing, because the next opening shows the same one again.
    EXPECT_FALSE(shown->isReleasedWhenClosed());
    // The size is that of the content, without the title bar, so it is worked out from the frame
    // first.
    EXPECT_EQ(shown->contentRectForFrameRect(shown->frame()).size(), Size(610, 480));
    EXPECT_EQ(shown->contentMinSize(), Size(470, 425));
    EXPECT_EQ(shown->accessibilityIdentifier(), "Quorvane.editor");
    const Rect screen = shown->screen()->visibleFrame;
    EXPECT_NEAR(shown->frame().midX(), screen.midX(), 1) << "centred";
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(shown->isKeyWindow());
    EXPECT_TRUE(platform_->application.isActive());
    EXPECT_TRUE(platform_->userDefaults.boolean("hasShownLayoutEditor"));
    EXPECT_TRUE(bar().arranging());
    EXPECT_TRUE(model().active());
    EXPECT_EQ(sections(model().observedItems().get()), "A B | | C clock");

    // Left behind on purpose, so that the next opening has a message to clear.
    model().message().set("From the last opening.");
    shown->performClose();
    env.runUntilIdle();
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(model().active());
    EXPECT_FALSE(bar().arranging());
    EXPECT_TRUE(bar().isPreparing()) << "shelf mode begins again";
    // Closing only begins the preparation and the fold comes later. Waiting for it makes sure that
    // the next showing has something to unfold.
    ASSERT_TRUE(env.runUntil([&] { return bar().folded().get(); }));

    show();
    EXPECT_EQ(host().editorWindow(), shown) << "the same window again";
    EXPECT_FALSE(model().message()->has_value()) << "showing clears the last opening's message";
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(bar().folded().get());
}

TEST_F(LayoutEditorWindowTest, TheWindowComesBackWhereTheUserLeftIt) {
    startBar("A B | | C clock!");
    show();
    const Rect moved(120, 90, 700, 520);
    window().setFrame(moved, true);
    window().performClose();
    env.runUntilIdle();

    // A later run of the application.
    application_.reset();
    // The first application is gone before the second starts. Both run on the same platform
    // object, so what the first stored is there for the second to read.
    application_ = launchApplication(env.loop(), *platform_, strings).application;
    env.runUntilIdle();
    show();
    EXPECT_EQ(window().frame(), moved);
}

TEST_F(LayoutEditorWindowTest, BecomingKeyRefreshesAndKeepsTheMessage) {
    startBar("A B | | C clock!");
    show();
    model().message().set("Kept.");
    // A window becomes key only if it was not key before, so a second window has to take that
    // place first.
    auto other = platform_->userInterface.makeWindow(
        Rect(40, 40, 200, 100), platform::windowStyle::titled, platform::BackingStore::buffered,
        platform::WindowCreation::deferred);
    other->makeKeyAndOrderFront();
    env.runUntilIdle();
    ASSERT_FALSE(window().isKeyWindow());
    // No reading may be running yet, or the loading flag below would not show that becoming key
    // started one.
    ASSERT_FALSE(model().loading().get());

    window().makeKeyAndOrderFront();
    env.runUntilIdle();
    EXPECT_TRUE(model().loading().get()) << "a reading started";
    // Becoming key keeps the message, unlike showing the editor or pressing Refresh, which clear
    // it.
    EXPECT_EQ(model().message().get(), std::optional<std::string>("Kept."));
    settle();
    other->close();
}

TEST_F(LayoutEditorWindowTest, ReturnPressesDone) {
    startBar("A B | | C clock!");
    show();
    model().move(id("C"), NativeMenuSection::hidden);
    env.runUntilIdle();
    typeKey("return");
    EXPECT_TRUE(model().moving().get());
    settle();
    // If the window is still open, the model's message is printed as the likely reason.
    EXPECT_FALSE(window().isVisible()) << model().message()->value_or("");
    show();
    // The order comes from the reading made on reopening, so it shows where the bar really has C
    // and not just what the draft asked for.
    EXPECT_EQ(sections(model().observedItems().get()), "A B C | | clock");
}

TEST_F(LayoutEditorWindowTest, TheWindowDoesNotCloseWhileItemsAreMoved) {
    startBar("A B | | C clock!");
    show();
    model().move(id("C"), NativeMenuSection::hidden);
    click("Quorvane.editor.done");
    ASSERT_TRUE(model().moving().get());

    // Four ways out are tried during the move: the window's own close, the host's, the Cancel
    // button and the Return key. None may close the window or stop the apply.
    window().performClose();
    host().closeEditor();
    click("Quorvane.editor.cancel");
    typeKey("return");
    env.runUntilIdle();
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(model().moving().get());
    EXPECT_TRUE(model().active());

    // Once moved, finishing folds the hidden section and closes the window.
    settle();
    // The attempts above were not stored up or lost on the apply: it ends as usual and closes the
    // window itself.
    EXPECT_FALSE(window().isVisible());
    EXPECT_TRUE(bar().folded().get());
}

TEST_F(LayoutEditorWindowTest, AFailedApplyKeepsTheWindowOpenAndBeforeTwentySevenBringsItBack) {
    struct Case {
        std::string_view version;
        std::string bar;
    };
    // The system refuses to drag X before 27.0.0; from 27.0.0 on it ignores the table.
    for (const Case& c :
         {Case{dragSystem, "A X! | | C clock!"}, Case{tableSystem, "A X | | C clock!"}}) {
        SCOPED_TRACE(c.version);
        startBar(c.bar, c.version);
        show();
        // This matters to the second case only. In the first, the mark on X already makes the drag
        // fail.
        world().setPositionTableIgnored(true);
        model().move(id("X"), NativeMenuSection::visible);
        click("Quorvane.editor.done");
        settle();
        ASSERT_TRUE(model().applyFailed().get());
        EXPECT_TRUE(window().isVisible());
        // The window must be key again after the failure, not just visible, so the user meets the
        // result area.
        EXPECT_TRUE(window().isKeyWindow());
        EXPECT_FALSE(bar().folded().get());
        EXPECT_TRUE(shows("Quorvane.editor.result"));
    }
}

TEST_F(LayoutEditorWindowTest, AFailedApplyLeavesAMiniaturisedWindowAlone) {
    startBar("A X! | | C clock!", dragSystem);
    show();
    model().move(id("X"), NativeMenuSection::visible);
    click("Quorvane.editor.done");
    // Miniaturised after Done and before the outcome is known, so the failure arrives while the
    // window is down.
    window().miniaturize();
    settle();
    ASSERT_TRUE(model().applyFailed().get());
    EXPECT_TRUE(window().isMiniaturized());
    // The failure is recorded in the model, but it must not bring the window back up.
    EXPECT_FALSE(window().isVisible());
}

TEST_F(LayoutEditorWindowTest, ClosingTheWindowEndsADragAndClosesThePopover) {
    startBar("A B | | C D clock!");
    show();
    click(tile("C"));
    // Clicking a tile sets the editor's choice, which goes with the open popover, and closing the
    // window has to clear both.
    ASSERT_TRUE(editor().choice().has_value());
    window().performClose();
    env.runUntilIdle();
    EXPECT_FALSE(editor().choice().has_value());
    EXPECT_FALSE(shows("Quorvane.move.hidden"));
    EXPECT_FALSE(editor().drag().has_value());
}

}  // namespace
}  // namespace quorvane::test
