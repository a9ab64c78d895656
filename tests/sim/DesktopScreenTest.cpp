/*
 * Checks what the simulated screen shows in its two forms, pixel pictures and a text transcript.
 * The picture tests take one bitmap before a change and one after, then compare chosen rectangles,
 * either by the share of pixels that differ or by the number of dark ones. The transcript tests
 * compare text, first against a fixed scene and then, with two displays, per display. Anything
 * queued must have run before the screen is read, so the display test runs the loop until idle
 * first.
 */
#include <gtest/gtest.h>

#include "sim/UserInterfaceDesktop.h"
#include "sim/windows/Bitmap.h"

namespace quorvane::sim::test {
namespace {

class DesktopScreenTest : public UserInterfaceDesktopTest {
  protected:
    DesktopScreen& screen() { return desktop().screen(); }
};

// How many pixels of a rectangle differ between two pictures.
double changed(const Bitmap& before, const Bitmap& after, const Rect& rect) {
    int differing = 0;
    // Bounds are truncated to whole pixels and the far edge is left out, so rectangles that share
    // an edge do not count the same pixel twice.
    for (int y = static_cast<int>(rect.minY()); y < static_cast<int>(rect.maxY()); ++y) {
        for (int x = static_cast<int>(rect.minX()); x < static_cast<int>(rect.maxX()); ++x) {
            differing += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
        }
    }
    // A fraction from 0 to 1, so a result of exactly 0 means that not one pixel of the rectangle
    // differs. The rectangle must have an area, as the division relies on it.
    return static_cast<double>(differing) / (rect.width * rect.height);
}

// The three low bytes must each be under 110, and the top byte is ignored. 0x6D6D6D (109 in each)
// is dark, while 0x0000FF is not, because one bright channel is enough to fail.
bool isDark(std::uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) < 110 && ((pixel >> 8) & 0xFF) < 110 && (pixel & 0xFF) < 110;
}

int darkIn(const Bitmap& bitmap, const Rect& rect) {
    int count = 0;
    for (int y = static_cast<int>(rect.minY()); y < static_cast<int>(rect.maxY()); ++y) {
        for (int x = static_cast<int>(rect.minX()); x < static_cast<int>(rect.maxX()); ++x) {
            count += isDark(bitmap.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

TEST_F(DesktopScreenTest, APictureOfTheWholeScreenShowsTheMenuBarAndThePanel) {
    startDesktop();
    world().closeWindow(documents);
    // Taken before the panel is shown, so the differences measured below come from showing it.
    const Bitmap empty = screen().picture(0);
    auto panel = showPanel();
    const std::string png = screen().png(0);
    // A PNG file starts with a non-ASCII byte, and the three letters follow it at offsets 1 to 3.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    const Bitmap picture = Bitmap::decodePng(png);
    EXPECT_EQ(picture.width(), 1728);
    EXPECT_EQ(picture.height(), 1117);

    // The panel's frame counts y from the bottom while pictures count it from the top, so it is
    // converted before it is used to pick pixels.
    const Rect panelFrame = server().toGlobal(panel->frame());
    // The inset keeps the panel's edges out of the measure, and the 0.95 tolerates a few pixels
    // that happen to match.
    EXPECT_GT(changed(empty, picture, panelFrame.insetBy(12, 12)), 0.95) << "the panel covers";
    EXPECT_EQ(changed(empty, picture, Rect(20, 600, 300, 300)), 0) << "nothing else moved";
    EXPECT_GT(darkIn(picture, Rect(0, 0, 300, 24)), 40) << "the menus' titles";
    // Just x and width come from the item; the strip spans the bar's full 24 points.
    const Rect pop = world().findItem("Pop")->frame;
    EXPECT_GT(darkIn(picture, Rect(pop.x, 0, pop.width, 24)), 20) << "an extra's title";
    EXPECT_EQ(darkIn(picture, Rect(400, 0, 300, 24)), 0) << "blank menu bar";
    EXPECT_EQ(darkIn(picture, Rect(400, 40, 300, 200)), 0) << "below the bar: the desktop";
}

TEST_F(DesktopScreenTest, AnOpenPopupIsDrawnWithItsExtraHighlighted) {
    startDesktop();
    const Rect pop = world().findItem("Pop")->frame;
    const Bitmap closed = screen().picture(0);
    user().click("Pop");
    const Bitmap open = screen().picture(0);
    EXPECT_GT(changed(closed, open, Rect(pop.x + 2, 4, pop.width - 4, 16)), 0.3);
    // The list runs from front to back, so the popup that was just opened is its first entry.
    const WindowEntry popup = world().windowList().onScreen().front();
    EXPECT_GT(changed(closed, open, popup.frame.insetBy(8, 8)), 0.95);
}

TEST_F(DesktopScreenTest, AnOwnStatusItemShowsItsImageAndNothingWithoutOne) {
    startDesktop();
    const Bitmap without = screen().picture(0);
    auto own = addStatusItem();
    world().layoutIfNeeded();
    const Rect ownFrame = world().findItem("Own")->frame;
    // This strip is measured once, before the item has an image, and the same strip is used for
    // both checks.
    const Rect ownBar(ownFrame.x, 0, ownFrame.width, 24);
    EXPECT_EQ(changed(without, screen().picture(0), ownBar), 0) << "no image, no title: nothing";
    own->button()->setImage(platform::Image::symbol("chevron.down"));
    EXPECT_GT(darkIn(screen().picture(0), ownBar), 10);
}

// Windows are listed front to back, so level 101 comes before level 0. View positions count from
// the panel's top left: a button 20 above the bottom and 30 high in a panel 120 high is at 120 -
// 20 - 30 = 70. This application's item stands in braces, those of others in brackets.
constexpr std::string_view panelScene =
    R"(Display 1 "Built-in" 1728x1117 at (0,0): Apple Finder File ... {Own} [Pop] [Menu]
window 4 panel "" level 101 at (1200,197) 200x120
  view (0,0) 200x120
    button "Press" (20,70) 100x30 id Quorvane.panel.button
window 3 app "Finder" "Documents" level 0 at (100,300) 600x400
)";

TEST_F(DesktopScreenTest, TheTranscriptGivesTheMenuBarThenTheWindowsAndStaysTheSame) {
    startDesktop();
    auto panel = showPanel();
    auto own = addStatusItem();
    const std::string text = screen().transcript();
    EXPECT_EQ(text, panelScene);

    // The same desktop built again says the same, byte for byte.
    panel.reset();
    // The panel and the item belong to the first desktop, so both are let go before it is
    // replaced. Window numbers are part of the text, so they too must start over for the two to
    // match.
    own.reset();
    startDesktop();
    panel = showPanel();
    own = addStatusItem();
    EXPECT_EQ(screen().transcript(), text);
}

TEST_F(DesktopScreenTest, EachWindowIsListedUnderTheDisplayThatHoldsIt) {
    startDesktop();
    world().setScreens({{"Left", Rect(0, 0, 1000, 800), 24.0, std::nullopt},
                        {"Right", Rect(1000, 0, 800, 600), 24.0, std::nullopt}});
    // Spans x 900 to 1300, so its centre is at 1100, past the edge at 1000 where the right display
    // begins, although a quarter of it lies on the left one.
    const std::uint32_t straddling =
        world().addWindow(310, platform::windowLevel::normal, Rect(900, 100, 400, 100), "Wide");
    const std::uint32_t right =
        world().addWindow(310, platform::windowLevel::normal, Rect(1500, 300, 100, 100), "Right");
    env.runUntilIdle();
    ASSERT_EQ(screen().displayCount(), 2u);
    const std::string left = screen().transcript(0);
    const std::string second = screen().transcript(1);
    EXPECT_EQ(left.find("\"Wide\""), std::string::npos) << left;
    EXPECT_NE(second.find("window " + std::to_string(straddling) + " "), std::string::npos)
        << "its centre is on the right display";
    EXPECT_NE(second.find("window " + std::to_string(right) + " "), std::string::npos);
    EXPECT_NE(left.find("\"Documents\""), std::string::npos);
    // Without an index the transcript is the displays' transcripts joined in order, with nothing
    // added between them.
    EXPECT_EQ(screen().transcript(), left + second);
    // Indexes count from 0, so with two displays 2 is the first one out of range.
    EXPECT_THROW(screen().transcript(2), std::out_of_range);
    EXPECT_EQ(screen().picture(1).width(), 800);
}

}  // namespace
}  // namespace quorvane::sim::test
