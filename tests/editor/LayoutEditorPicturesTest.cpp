// The layout editor window laid out and drawn in its main states: nothing that a stack arranges
// overlaps its neighbours or leaves its stack, and each state draws. With QUORVANE_EDITOR_SHOTS
// naming a folder, the pictures of the window go there to be looked at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/EditorWindowFixture.h"
#include "sim/windows/Bitmap.h"
#include "sim/windows/SimStackView.h"
#include "support/FontCacheRelease.h"

namespace quorvane::test {
namespace {

// Drives the editor window through a chain of states and checks each one twice, once as a tree of
// view frames and once as pixels. A test starts a scenario or a bar, shows the window, changes
// something, and hands over to picture(), which lets pending work run, walks the view tree with
// expectArranged() and then crops the window out of the simulated screen. Within a test the states
// build on each other, so a step moved or dropped changes the pictures after it.
class LayoutEditorPicturesTest : public EditorWindowTest {
  protected:
    // Laid out, drawn, and checked; saved when asked for.
    void picture(const std::string& name) {
        env.runUntilIdle();
        auto& root = dynamic_cast<sim::SimWindow&>(window()).root();
        expectArranged(root, name);
        auto& server = desktop_->windowSystem().server();
        // The negative inset widens the frame by 30 on each side, so the crop takes in some of the
        // screen around the window.
        const Rect frame = server.toGlobal(window().frame()).insetBy(-30, -30);
        const sim::Bitmap screen = desktop_->screen().picture(0);
        const int left = std::max(0, static_cast<int>(frame.minX()));
        const int top = std::max(0, static_cast<int>(frame.minY()));
        // The size is limited to what remains right of and below the clamped corner, so no pixel
        // is read past the screen's far edges. With a screen 1000 wide and left at 700, a frame
        // 670 wide is cropped to 300.
        const int width = std::min(screen.width() - left, static_cast<int>(frame.width));
        const int height = std::min(screen.height() - top, static_cast<int>(frame.height));
        sim::Bitmap cropped(width, height);
        int inked = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t pixel = screen.pixel(left + x, top + y);
                cropped.data()[y * width + x] = pixel;
                // The crop's top left pixel stands for the background, and a pixel counts as inked
                // when it differs from it.
                inked += pixel != screen.pixel(left, top) ? 1 : 0;
            }
        }
        // More than a twentieth of the crop must differ: for 600 by 500 pixels, over 15000.
        EXPECT_GT(inked, width * height / 20) << name << ": the window is drawn";
        // Without the variable getenv gives null, and the test checks the picture but writes
        // nothing.
        if (const char* folder = std::getenv("QUORVANE_EDITOR_SHOTS")) {
            std::filesystem::create_directories(folder);
            std::ofstream(std::filesystem::path(folder) / (name + ".png"), std::ios::binary)
                << cropped.encodePng();
        }
    }

    // Every shown child of a vertical or horizontal stack lies inside it, after the one before.
    void expectArranged(const sim::SimView& view, const std::string& name) {
        // A hidden view ends the walk here, so nothing below it is checked either.
        if (view.isHidden()) {
            return;
        }
        const auto* stack = dynamic_cast<const sim::SimStackView*>(&view);
        // Views that are not stacks, and stacks of another orientation, skip the checks, but their
        // children are still visited below.
        if (stack && (stack->orientation() == platform::StackView::Orientation::vertical ||
                      stack->orientation() == platform::StackView::Orientation::horizontal)) {
            const bool vertical =
                stack->orientation() == platform::StackView::Orientation::vertical;
            std::optional<Rect> previous;
            for (const auto& child : stack->arrangedSubviews()) {
                const auto& shown = sim::SimView::of(*child);
                // A hidden child is passed over before previous is set, so the next shown child is
                // compared with the last shown one.
                if (shown.isHidden()) {
                    continue;
                }
                const Rect frame = shown.frame();
                // Half a point of tolerance on each side: with bounds starting at 0, a child at
                // -0.4 passes and one at -0.6 fails.
                const Rect bounds = stack->bounds().insetBy(-0.5, -0.5);
                EXPECT_TRUE(frame.minX() >= bounds.minX() && frame.maxX() <= bounds.maxX() &&
                            frame.minY() >= bounds.minY() && frame.maxY() <= bounds.maxY())
                    << name << ": " << shown.accessibilityIdentifier() << " leaves its stack "
                    << stack->accessibilityIdentifier();
                if (previous) {
                    // Children must follow each other along the stack's axis in their arranged
                    // order. After a child that ends at 58, the next may start at 57.99 but not at
                    // 57.9.
                    EXPECT_GE(vertical ? frame.minY() : frame.minX(),
                              (vertical ? previous->maxY() : previous->maxX()) - 0.01)
                        << name << ": " << shown.accessibilityIdentifier() << " overlaps";
                }
                previous = frame;
            }
        }
        for (const auto& child : view.children()) {
            expectArranged(*child, name);
        }
    }

    void startLaptop(const std::string& file = "laptop.json") {
        std::ifstream in(std::filesystem::path(QUORVANE_RESOURCE_DIR) / "scenarios" / file);
        std::stringstream json;
        json << in.rdbuf();
        start(json.str());
    }
};

TEST_F(LayoutEditorPicturesTest, TheMainStatesAreLaidOutWithoutOverlapsAndDrawn) {
    startLaptop();
    show();
    picture("01-sections");

    // A movable tile's popover, then a fixed one's.
    const auto& items = model().observedItems().get();
    // The identifiers are copied out of the list, since they are still needed after clicks and a
    // drag that may change it.
    std::string movable;
    std::string fixed;
    for (const auto& item : items) {
        if (item.section == NativeMenuSection::visible && item.isMovable && movable.empty()) {
            movable = item.id;
        }
        if (!item.isMovable && fixed.empty()) {
            fixed = item.id;
        }
    }
    click("Quorvane.item." + movable);
    picture("02-popover");
    click("Quorvane.item." + fixed);
    picture("03-fixed-popover");

    // Mid-drag over the hidden section.
    const Point from = center("Quorvane.item." + movable);
    const Rect hidden = globalFrame("Quorvane.zone.hidden");
    const Point to{hidden.minX() + 60, hidden.minY() + 50};
    // The button stays down while the picture is taken, and only the release further on turns the
    // drag into a pending move.
    press(from);
    moveTo(from, to);
    picture("04-dragging");
    release(to);
    picture("05-pending");

    // Set before Done is pressed, so that this apply is the one that meets the ignored table.
    world().setPositionTableIgnored(true);
    click("Quorvane.editor.done");
    settle();
    picture("06-failed");

    bar().foldNative();
    settle();
    picture("07-folded");
}

TEST_F(LayoutEditorPicturesTest, TheNoticesAreLaidOutWithoutOverlapsAndDrawn) {
    startLaptop();
    // Access is taken away between starting and showing, so the window's first display already has
    // to deal with it.
    world().setAccessibilityTrusted(false);
    show();
    picture("08-no-access");

    startLaptop("older-system.json");
    world().setPostEventAccess(false);
    show();
    picture("09-mouse-access");
    // Posting is still denied in the simulated world, so the request comes back refused.
    click("Quorvane.editor.requestMouse");
    settle();
    picture("10-mouse-refused");

    // Items between, one application that does not answer, the manual divider on.
    startBar("A B | C | D clock!");
    world().setSilent(500, true);
    show();
    bar().enableManualDivider();
    settle();
    picture("11-between");

    startBar("| | C D clock!");
    show();
    picture("12-empty-section");
}

}  // namespace
}  // namespace quorvane::test
