/*
 * Shows popovers beside a button in a simulated window server and checks which side they take,
 * their exact frame on screen, and when they close. The fixture builds the window and its anchor
 * button first, since a popover can only be shown for a view that is in a window. The tests drive
 * the platform interface and then cast to SimPopover to read the chosen side and the window behind
 * the popover. Closing is watched through a delegate that counts its notifications, so a second
 * report of the same close would be noticed.
 */
#include <gtest/gtest.h>

#include "sim/WindowServerFixture.h"
#include "sim/windows/SimPopover.h"

namespace quorvane::sim::test {
namespace {

using Side = SimPopover::Side;

class PopoverTest : public WindowServerTest {
  protected:
    // A borderless 400x300 window whose content holds a 40x20 button, 100 points from the
    // content's left and bottom edges, inside a container flipped or not. Popovers are anchored
    // to the button's frame in the container.
    void showWindow(Point origin, bool flippedContainer) {
        window =
            ui().makeWindow(Rect(origin, {400, 300}), platform::windowStyle::borderless,
                            platform::BackingStore::buffered, platform::WindowCreation::immediate);
        container = ui().makeView(Rect(0, 0, 400, 300));
        container->setFlipped(flippedContainer);
        anchor = ui().makeButton("Anchor");
        // Both frames describe the same spot. In the flipped container y runs down from the top,
        // so 300 - 180 - 20 leaves 100 points below the button, as in the unflipped one. Expected
        // frames can therefore be compared across the two.
        anchor->setFrame(flippedContainer ? Rect(100, 180, 40, 20) : Rect(100, 100, 40, 20));
        container->addSubview(anchor);
        window->contentView()->addSubview(container);
        window->orderFront();
        // Work queued on the loop by showing the window is finished before a test reads geometry.
        env.runUntilIdle();
    }

    // Passing nullopt leaves the popover without a size of its own, so it has to take one from its
    // content.
    std::shared_ptr<platform::Popover> makePopover(std::optional<Size> size = Size{200, 100}) {
        auto popover = ui().makePopover();
        auto content = ui().makeStackView(platform::StackView::Orientation::vertical);
        // The content's 180x90 differs from the default popover size of 200x100, so a resulting
        // frame tells which of the two was used.
        content->setSizeConstraints(platform::SizeConstraints::fixed(180, 90));
        popover->setContentView(content);
        popover->setContentSize(size);
        return popover;
    }

    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::View> container;
    std::shared_ptr<platform::Button> anchor;
};

struct AnchorCase {
    const char* name;
    // Added to the button's (100, 100) this gives the anchor's screen position, so moving the
    // window is enough to push the anchor towards an edge of the screen.
    Point windowOrigin;
    bool flippedContainer;
    // The edge is given in the container's own coordinates. In a flipped view maxY is the lower
    // edge, so the same value leads to opposite sides on screen.
    platform::RectEdge edge;
    Side placement;
    // The popover is centred on the anchor with a 12 point gap. For a window at (200, 300) the
    // anchor is at (300, 400): x is 320 - 100 = 220, y is 420 + 12 = 432 above and 400 - 12 - 100
    // = 288 below. On the right it is (340 + 12, 410 - 50) = (352, 360). With the window at y 950,
    // above would end at 1182, past 1093, so it flips to 1050 - 112 = 938. With the window at x
    // 1600, 1620 is pulled back to 1728 - 200 = 1528.
    Rect frame;
};

class PopoverAnchorTest : public PopoverTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(PopoverAnchorTest, SitsBesideTheAnchorAndStaysOnScreen) {
    const AnchorCase& test = GetParam();
    showWindow(test.windowOrigin, test.flippedContainer);
    auto popover = makePopover();
    popover->show(anchor->frame(), *container, test.edge);
    // The reference cast throws std::bad_cast if the factory hands out another implementation,
    // which fails the test instead of reading a wrong object.
    auto& simulated = dynamic_cast<SimPopover&>(*popover);
    // Stops here if nothing is shown, because the checks below read the popover's window.
    ASSERT_TRUE(popover->isShown());
    EXPECT_EQ(simulated.placement(), test.placement);
    EXPECT_EQ(simulated.window()->frame(), test.frame);
    EXPECT_TRUE(simulated.window()->isVisible());
    // At least the floating level keeps the popover above ordinary windows, whichever of them was
    // ordered front last.
    EXPECT_GE(simulated.window()->level(), platform::windowLevel::floating);
}

// The anchor is at (x + 100, y + 100) on screen, 40x20; the screen's visible area is
// 1728x1093.
INSTANTIATE_TEST_SUITE_P(Cases, PopoverAnchorTest,
                         ::testing::Values(AnchorCase{"maxYOfAnUnflippedViewIsAbove",
                                                      {200, 300},
                                                      false,
                                                      platform::RectEdge::maxY,
                                                      Side::above,
                                                      Rect(220, 432, 200, 100)},
                                           AnchorCase{"minYOfAnUnflippedViewIsBelow",
                                                      {200, 300},
                                                      false,
                                                      platform::RectEdge::minY,
                                                      Side::below,
                                                      Rect(220, 288, 200, 100)},
                                           AnchorCase{"maxYOfAFlippedViewIsBelow",
                                                      {200, 300},
                                                      true,
                                                      platform::RectEdge::maxY,
                                                      Side::below,
                                                      Rect(220, 288, 200, 100)},
                                           AnchorCase{"besideOnTheRight",
                                                      {200, 300},
                                                      false,
                                                      platform::RectEdge::maxX,
                                                      Side::right,
                                                      Rect(352, 360, 200, 100)},
                                           AnchorCase{"noRoomAboveGoesBelow",
                                                      {200, 950},
                                                      false,
                                                      platform::RectEdge::maxY,
                                                      Side::below,
                                                      Rect(220, 938, 200, 100)},
                                           AnchorCase{"atTheRightEdgeShiftsLeft",
                                                      {1600, 300},
                                                      false,
                                                      platform::RectEdge::maxY,
                                                      Side::above,
                                                      Rect(1528, 432, 200, 100)}),
                         [](const ::testing::TestParamInfo<AnchorCase>& test) {
                             // GoogleTest appends this to the test's name, so the case names must
                             // be unique and made of letters, digits or underscores only.
                             return test.param.name;
                         });

TEST_F(PopoverTest, WithoutAContentSizeItFitsItsContent) {
    showWindow({200, 300}, false);
    auto popover = makePopover(std::nullopt);
    popover->show(anchor->frame(), *container, platform::RectEdge::minY);
    // Below the anchor at (300, 400) the content's 180x90 gives x = 320 - 90 = 230 and y = 400 -
    // 12 - 90 = 298.
    EXPECT_EQ(dynamic_cast<SimPopover&>(*popover).window()->frame(), Rect(230, 298, 180, 90));
}

class RecordingPopoverDelegate final : public platform::PopoverDelegate {
  public:
    // Counts instead of setting a flag, so that a repeated notification for one close can be told
    // from a single one.
    void popoverDidClose(platform::Popover&) override { ++closed; }
    int closed = 0;
};

TEST_F(PopoverTest, ATransientPopoverClosesOnAClickOutsideIt) {
    showWindow({200, 300}, false);
    // Placed at x 900, far from the popover around the anchor at x 300, so a click in it cannot
    // land on the popover.
    auto other =
        ui().makeWindow(Rect(900, 300, 200, 200), platform::windowStyle::titled,
                        platform::BackingStore::buffered, platform::WindowCreation::immediate);
    other->orderFront();
    auto delegate = std::make_shared<RecordingPopoverDelegate>();
    auto popover = makePopover();
    popover->setBehavior(platform::Popover::Behavior::transient);
    popover->setDelegate(delegate);
    // Here the anchor is the button itself with its own bounds, not its frame in the container as
    // in the placement cases.
    popover->show(anchor->bounds(), *anchor, platform::RectEdge::maxY);
    // Taken while the popover is shown and read again after it closes, so the test relies on the
    // popover keeping its window object beyond the close.
    SimWindow* popoverWindow = dynamic_cast<SimPopover&>(*popover).window();

    click(*popoverWindow, {10, 10});
    EXPECT_TRUE(popover->isShown()) << "a click inside keeps it";
    // The click goes to another window of the same application, which is enough to dismiss a
    // transient popover.
    click(*other, {50, 50});
    EXPECT_FALSE(popover->isShown());
    EXPECT_FALSE(popoverWindow->isVisible());
    EXPECT_EQ(delegate->closed, 1);
    click(*other, {50, 50});
    EXPECT_EQ(delegate->closed, 1) << "closing once is told once";
}

TEST_F(PopoverTest, ClosesWithTheWindowOfItsAnchor) {
    showWindow({200, 300}, false);
    auto delegate = std::make_shared<RecordingPopoverDelegate>();
    auto popover = makePopover();
    popover->setDelegate(delegate);
    popover->show(anchor->bounds(), *anchor, platform::RectEdge::maxY);
    // No behaviour is set and no click is sent: ordering out the anchor's window alone must close
    // the popover and tell the delegate.
    window->orderOut();
    EXPECT_FALSE(popover->isShown());
    EXPECT_EQ(delegate->closed, 1);
}

TEST_F(PopoverTest, NeedsAnAnchorInAWindowAndAContentView) {
    auto popover = makePopover();
    auto loose = ui().makeButton("Loose");
    // This popover has its content view, so the button that is in no window is the only reason for
    // the throw.
    EXPECT_THROW(popover->show(loose->bounds(), *loose, platform::RectEdge::maxY),
                 std::invalid_argument);
    showWindow({200, 300}, false);
    // The reverse case: the anchor is now in a window, but no content view was set.
    auto empty = ui().makePopover();
    EXPECT_THROW(empty->show(anchor->bounds(), *anchor, platform::RectEdge::maxY),
                 std::invalid_argument);
    // The failed show earlier must not have left the popover marked as shown.
    EXPECT_FALSE(popover->isShown());
}

}  // namespace
}  // namespace quorvane::sim::test
