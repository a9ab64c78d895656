/*
 * Checks conversion between document, window, screen and global coordinates through a scrolled,
 * flipped view, and that hit testing, scrolling and clicks agree with it. The fixture scrolls a
 * document so that one button is in view and another is not, and every test starts from that
 * position. A document row y lands at window y 270 - y and a column x at x + 20, and most expected
 * numbers follow from these two.
 */
#include <gtest/gtest.h>

#include "sim/WindowServerFixture.h"

namespace quorvane::sim::test {
namespace {

// A window at (100, 100) on screen with a 300x200 content area; in it, at (20, 20), a 200x100
// scroll view whose flipped 200x400 document view is scrolled 150 points down.
class ScrolledDocumentTest : public WindowServerTest {
  protected:
    void SetUp() override {
        window =
            ui().makeWindow(Rect(100, 100, 300, 200), platform::windowStyle::borderless,
                            platform::BackingStore::buffered, platform::WindowCreation::immediate);
        scroll = ui().makeScrollView(Rect(20, 20, 200, 100));
        document = ui().makeView(Rect(0, 0, 200, 400));
        document->setFlipped(true);
        near = ui().makeButton("Near");
        // Rows 160 to 170 lie inside the visible rows 150 to 250.
        near->setFrame(Rect(10, 160, 20, 10));
        far = ui().makeButton("Far");
        // Rows 10 to 20 are scrolled out above the visible part.
        far->setFrame(Rect(10, 10, 20, 10));
        document->addSubview(near);
        document->addSubview(far);
        scroll->setDocumentView(document);
        window->contentView()->addSubview(scroll);
        window->orderFront();
        env.runUntilIdle();
        // Comes last because the range that can be scrolled depends on the document and the scroll
        // view being in place.
        scroll->contentView().scrollToPoint({0, 150});
    }

    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::ScrollView> scroll;
    std::shared_ptr<platform::View> document;
    std::shared_ptr<platform::Button> near;
    std::shared_ptr<platform::Button> far;
};

TEST_F(ScrolledDocumentTest, PointsConvertThroughTheScrollPositionAndTheFlip) {
    struct Case {
        Point inDocument;
        Point inWindow;
    };
    // The clip view shows document rows 150 to 250; the scroll view's bottom edge is at y 20.
    for (const Case& test : {Case{{10, 160}, {30, 110}}, Case{{0, 150}, {20, 120}},
                             Case{{200, 250}, {220, 20}}, Case{{5, 0}, {25, 270}}}) {
        SCOPED_TRACE(::testing::Message() << test.inDocument);
        // A null view stands for the window's coordinates. Converting back must give the starting
        // point exactly.
        EXPECT_EQ(document->convertPointTo(test.inDocument, nullptr), test.inWindow);
        EXPECT_EQ(document->convertPointFrom(test.inWindow, nullptr), test.inDocument);
    }
    // The scroll view starts at window y 20, so 110 - 20 = 90.
    EXPECT_EQ(document->convertPointTo({10, 160}, scroll.get()), (Point{10, 90}));
    EXPECT_EQ(window->convertPointToScreen(document->convertPointTo({10, 160}, nullptr)),
              (Point{130, 210}));
}

TEST_F(ScrolledDocumentTest, RectanglesKeepTheirSizeAndComeOutUnflipped) {
    // The flip swaps top and bottom: the lower edge, row 170, becomes the origin at 270 - 170 =
    // 100, where converting the corner (10, 160) as a point would give 110.
    EXPECT_EQ(near->convertRectTo(near->bounds(), nullptr), Rect(30, 100, 20, 10));
    EXPECT_EQ(document->convertRectTo(Rect(10, 160, 20, 10), nullptr), Rect(30, 100, 20, 10));
    EXPECT_EQ(window->convertRectToScreen(near->convertRectTo(near->bounds(), nullptr)),
              Rect(130, 200, 20, 10));
    // The display is 1117 high and the button's top edge is at 210 on screen, so 1117 - 210 = 907.
    EXPECT_EQ(server().globalFrame(dynamic_cast<SimView&>(*near)), Rect(130, 907, 20, 10))
        << "global frames have their origin at the top-left of the primary display";
}

TEST_F(ScrolledDocumentTest, OnlyTheScrolledInPartIsVisibleAndHit) {
    // Given in the document's own flipped coordinates, so y equals the scroll offset.
    EXPECT_EQ(document->visibleRect(), Rect(0, 150, 200, 100));
    EXPECT_EQ(scroll->documentVisibleRect(), Rect(0, 150, 200, 100));
    auto& simWindow = sim(*window);
    EXPECT_EQ(simWindow.viewAt({35, 105}), &dynamic_cast<SimView&>(*near));
    // The far button lies above the clip view: outside it nothing of the document is hit.
    const Point farInWindow = far->convertRectTo(far->bounds(), nullptr).center();
    EXPECT_GT(farInWindow.y, 120);
    EXPECT_NE(simWindow.viewAt(farInWindow), &dynamic_cast<SimView&>(*far));
}

TEST_F(ScrolledDocumentTest, ScrollingStaysInsideTheDocument) {
    // The point (60, 60) must lie inside the scroll view, which covers x 20 to 220 and y 20 to
    // 120, for the event to reach it.
    auto wheel = event(platform::EventType::scrollWheel, window.get(), {60, 60});
    wheel.scrollingDeltaY = 40;
    application().sendEvent(wheel);
    // 150 - 40 = 110.
    EXPECT_EQ(scroll->contentView().bounds().origin(), (Point{0, 110}))
        << "a positive delta moves towards the document's top";
    wheel.scrollingDeltaY = -1000;
    application().sendEvent(wheel);
    // The offset would be 110 + 1000, but the last 100 visible rows of 400 begin at 300.
    EXPECT_EQ(scroll->contentView().bounds().origin(), (Point{0, 300})) << "400 - 100";
    // Moves the origin back into the document and keeps the size. It works on the rectangle it is
    // given, not on the current position.
    EXPECT_EQ(scroll->contentView().constrainBoundsRect(Rect(-5, -20, 200, 100)),
              Rect(0, 0, 200, 100));
}

TEST_F(ScrolledDocumentTest, AClickOnAScrolledButtonRunsItsAction) {
    int clicks = 0;
    near->setAction([&clicks](platform::Button&) { ++clicks; });
    click(*window, centerOf(*near));
    EXPECT_EQ(clicks, 1);
    // Pressed on the button, released elsewhere: no click.
    application().sendEvent(
        event(platform::EventType::leftMouseDown, window.get(), centerOf(*near)));
    // The point (250, 10) lies right of the scroll view and below it, so the release is well off
    // the button.
    application().sendEvent(event(platform::EventType::leftMouseUp, window.get(), {250, 10}));
    EXPECT_EQ(clicks, 1);
    near->setEnabled(false);
    click(*window, centerOf(*near));
    EXPECT_EQ(clicks, 1) << "a disabled button takes the click and does nothing";
}

TEST_F(ScrolledDocumentTest, AViewCannotBeAddedInsideItself) {
    // The button is already inside the document, so the call would close a loop of parents.
    EXPECT_THROW(near->addSubview(document), std::invalid_argument);
    EXPECT_EQ(near->subviews().size(), 0u);
    // The refusal has to come before any change: the document must not have been taken out of its
    // old parent.
    EXPECT_EQ(document->superview(), &scroll->contentView());
}

}  // namespace
}  // namespace quorvane::sim::test
