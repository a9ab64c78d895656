/*
 * Builds windows on a simulated desktop and checks the two ways the server can show them: as a
 * text transcript and as a PNG picture. The picture tests paint the server's state, decode the PNG
 * back into a bitmap and count pixels inside rectangles converted to global coordinates, so
 * encoder and decoder are exercised along the way. Tests that use the shared scene let the event
 * loop run until idle before they read anything. The last test needs no desktop and checks the
 * bitmap's own limits and round trip.
 */
#include <gtest/gtest.h>

#include "sim/ScreenScene.h"
#include "sim/WindowServerFixture.h"
#include "sim/windows/Bitmap.h"
#include "sim/windows/ScreenPainter.h"
#include "sim/windows/WindowTranscript.h"

namespace quorvane::sim::test {
namespace {

// The colour channels of a pixel.
struct Rgb {
    int red;
    int green;
    int blue;
};

// Alpha, the top byte, is dropped: 0xFF00FF00 gives red 0, green 255, blue 0.
Rgb rgb(std::uint32_t pixel) {
    return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
            static_cast<int>(pixel & 0xFF)};
}

// All three channels must be low, so pure blue (0, 0, 255) is not dark. An antialiased edge of
// black on white counts once black covers about 57% of the pixel. Alpha is ignored, so a fully
// transparent zero pixel counts as dark too.
bool isDark(std::uint32_t pixel) {
    const Rgb value = rgb(pixel);
    return value.red < 110 && value.green < 110 && value.blue < 110;
}

// How many pixels of a global rectangle pass a test.
template <class Test>
int countIn(const Bitmap& bitmap, const Rect& rect, Test test) {
    int count = 0;
    // Edges are truncated to whole pixels and the far edge is excluded: a span from 10 to 12.5
    // covers pixels 10 and 11.
    for (int y = static_cast<int>(rect.minY()); y < static_cast<int>(rect.maxY()); ++y) {
        for (int x = static_cast<int>(rect.minX()); x < static_cast<int>(rect.maxX()); ++x) {
            count += test(bitmap.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

class ScreenRenderingTest : public WindowServerTest {
  protected:
    Rect display() { return server().toGlobal(host.displays.front().frame); }
};

// Compared byte for byte, so indentation and the final newline count. Frames inside a window are
// relative to the window, not to the parent view: the horizontal stack and its first button both
// start at (16,104). The plain view between the two buttons takes what is left of the row, 388 -
// 94 - 59 - 2 * 8 = 219.
constexpr std::string_view sceneTranscript =
    R"(window 102 menu "" level 101 at (1000,117) 177x109
  menu (0,0) 177x109
    item "Edit Layout…"
    item "Close Editor" ⌘W disabled
    separator
    item "Open at Login" on
    item "Quit Quorvane" ⌘Q
window 101 panel "" level 101 at (1300,65) 248x132 key id Quorvane.hiddenItemsPanel
  effect popover (0,0) 248x132
    scroll (0,0) 248x132 scrolled (0,0)
      view flipped (0,0) 248x132
        button image symbol:wifi (12,12) 40x40 id Quorvane.hiddenItem.Wi-Fi label "Wi-Fi" help "Wi-Fi"
        button image symbol:battery.75percent (58,12) 40x40 id Quorvane.hiddenItem.Battery tag 1 label "Battery" help "Battery"
        button image app:Bento Box.app (104,12) 40x40 id Quorvane.hiddenItem.Bento Box tag 2 label "Bento Box" help "Bento Box"
        label "Loading the hidden items…" (12,60) 224x46 id Quorvane.hiddenItemsStatus
window 100 window "Menu Bar Layout" level 0 at (200,329) 420x288 main
  stack vertical (0,0) 420x260
    label "Visible items" image symbol:menubar.rectangle (16,16) 116x16
    label "Drag items between the sections, then choose Done to apply the new layout." (16,40) 388x32
    toggle "Open at login" on (16,80) 106x16
    stack horizontal (16,104) 388x22
      button "Refresh" image symbol:arrow.clockwise (16,104) 94x22 id Quorvane.editor.refresh disabled
      view (118,115) 219x0
      button "Done" (345,104) 59x22 id Quorvane.editor.done default
)";

TEST_F(ScreenRenderingTest, TheTranscriptOfAFixedSceneIsStable) {
    ScreenScene scene(system);
    env.runUntilIdle();
    const std::string text = WindowTranscript::describe(server());
    EXPECT_EQ(text, sceneTranscript);

    // A second desktop built the same way says the same, byte for byte.
    TaskEnvironment otherEnv;
    // The window system is built from the loop, the host and the list, so these are declared first
    // and destroyed after it. The host's pointer to the application can be set only once the
    // system exists.
    FixedWindowHost otherHost;
    WindowList otherList;
    WindowSystem other(otherEnv.loop(), otherHost, otherList);
    otherHost.application = &other.application();
    ScreenScene again(other);
    otherEnv.runUntilIdle();
    EXPECT_EQ(WindowTranscript::describe(other.server()), text);
}

TEST_F(ScreenRenderingTest, ThePictureHasTheDisplaysSizeAndShowsTheWindows) {
    // The baseline has to be painted before the scene exists; it is what the later picture is
    // compared with.
    const Bitmap empty = Bitmap::decodePng(ScreenPainter(server()).png(display()));
    ScreenScene scene(system);
    env.runUntilIdle();
    const std::string png = ScreenPainter(server()).png(display());
    // A PNG starts with an eight-byte signature whose second to fourth bytes spell its name.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    const Bitmap picture = Bitmap::decodePng(png);
    EXPECT_EQ(picture.width(), 1728);
    EXPECT_EQ(picture.height(), 1117);

    // The share of a rectangle's pixels that differ from the baseline, from 0 to 1 for whole
    // coordinates. The rectangle must not be empty, as its area is the divisor.
    const auto changed = [&](const Rect& rect) {
        int differing = 0;
        for (int y = static_cast<int>(rect.minY()); y < static_cast<int>(rect.maxY()); ++y) {
            for (int x = static_cast<int>(rect.minX()); x < static_cast<int>(rect.maxX()); ++x) {
                differing += picture.pixel(x, y) != empty.pixel(x, y) ? 1 : 0;
            }
        }
        return static_cast<double>(differing) / (rect.width * rect.height);
    };
    const Rect panel = server().toGlobal(scene.panel->frame());
    // The menu is the frontmost window. The server's own record is used as it stands, while the
    // panel's frame has to go through toGlobal first.
    const Rect menu = server().windowsFrontToBack().front().frame;
    // The inset leaves the rim out of the count. For the 248x132 panel, 220x104 = 22880 pixels
    // remain, of which fewer than 1144 may still look like the desktop.
    EXPECT_GT(changed(panel.insetBy(14, 14)), 0.95) << "the panel covers the desktop";
    EXPECT_GT(changed(menu.insetBy(8, 8)), 0.95) << "so does the menu";
    EXPECT_GT(countIn(picture, panel.insetBy(14, 14), isDark), 20) << "its icons are drawn";
    EXPECT_EQ(changed(Rect(20, 20, 100, 100)), 0) << "the desktop elsewhere is untouched";
}

TEST_F(ScreenRenderingTest, ALabelLeavesInkWhereItsTextIs) {
    auto window =
        ui().makeWindow(Rect(100, 500, 400, 100), platform::windowStyle::borderless,
                        platform::BackingStore::buffered, platform::WindowCreation::deferred);
    // With a white background and no shadow, the text is the only source of dark pixels.
    window->setBackgroundColor(platform::Color::white());
    window->setHasShadow(false);
    auto label = ui().makeLabel("Quorvane");
    label->setFont(platform::Font::system(28));
    label->setFrame(Rect(20, 30, 200, 40));
    window->contentView()->addSubview(label);
    window->orderFront();
    const Bitmap picture = Bitmap::decodePng(ScreenPainter(server()).png(display()));
    const Rect text = server().globalFrame(dynamic_cast<SimView&>(*label));
    EXPECT_GT(countIn(picture, text, isDark), 150) << "no font drew the text";
    // Starts 20 points past the label and ends at x 340 of a window 400 wide, so it still lies on
    // the white background.
    const Rect blank(text.maxX() + 20, text.y, 100, text.height);
    EXPECT_EQ(countIn(picture, blank, isDark), 0);
}

// A dashed border (the editor's drop zones) leaves gaps along its edge where a solid one has
// ink all the way.
TEST_F(ScreenRenderingTest, ADashedBorderLeavesGapsWhereASolidOneHasInk) {
    auto window =
        ui().makeWindow(Rect(100, 500, 400, 200), platform::windowStyle::borderless,
                        platform::BackingStore::buffered, platform::WindowCreation::deferred);
    window->setBackgroundColor(platform::Color::white());
    window->setHasShadow(false);
    // Adds a bordered view and returns its global frame. The view must be in the window before the
    // conversion, since its global position depends on the window's. An empty dash list means a
    // solid line.
    const auto bordered = [&](Rect frame, std::vector<double> dash) {
        auto view = ui().makeView(frame);
        platform::LayerStyle style;
        style.borderColor = platform::Color::black();
        style.borderWidth = 2;
        style.borderDash = std::move(dash);
        view->setLayerStyle(style);
        window->contentView()->addSubview(view);
        return server().globalFrame(dynamic_cast<SimView&>(*view));
    };
    const Rect solid = bordered(Rect(20, 20, 160, 100), {});
    const Rect dashed = bordered(Rect(220, 20, 160, 100), {6, 4});
    window->orderFront();
    const Bitmap picture = Bitmap::decodePng(ScreenPainter(server()).png(display()));

    // Along the top edge, clear of the corners.
    int solidInk = 0;
    int dashedInk = 0;
    int gapsWhereSolidHasInk = 0;
    const int length = 120;
    // Samples the second pixel row of the 2-point border, from 20 to 139 of its 160 points. That
    // spans twelve dash periods of 10 points, so about 72 samples are dark, within the limits of
    // 60 and 90.
    for (int i = 0; i < length; ++i) {
        const int offset = 20 + i;
        const bool solidDark = isDark(
            picture.pixel(static_cast<int>(solid.x) + offset, static_cast<int>(solid.y) + 1));
        const bool dashedDark = isDark(
            picture.pixel(static_cast<int>(dashed.x) + offset, static_cast<int>(dashed.y) + 1));
        solidInk += solidDark ? 1 : 0;
        dashedInk += dashedDark ? 1 : 0;
        gapsWhereSolidHasInk += solidDark && !dashedDark ? 1 : 0;
    }
    EXPECT_EQ(solidInk, length);
    EXPECT_GT(dashedInk, length / 2) << "6 of every 10 points are dashes";
    EXPECT_LT(dashedInk, length * 3 / 4);
    // Follows from the solid edge being dark at every sample: each light sample of the dashed edge
    // is then a gap, about 48 of them.
    EXPECT_EQ(gapsWhereSolidHasInk, length - dashedInk);
    // Inside, neither draws anything.
    EXPECT_EQ(countIn(picture, solid.insetBy(4, 4), isDark), 0);
    EXPECT_EQ(countIn(picture, dashed.insetBy(4, 4), isDark), 0);
}

TEST(BitmapTest, RefusesWhatIsNotAPicture) {
    EXPECT_THROW(Bitmap::decodePng("not a picture"), std::runtime_error);
    // A complete signature with nothing after it must be refused as well, not read as an empty
    // picture.
    EXPECT_THROW(Bitmap::decodePng(std::string("\x89PNG\r\n\x1a\n", 8)), std::runtime_error);
    EXPECT_THROW(Bitmap(0, 10), std::invalid_argument);
    EXPECT_THROW(Bitmap(10, Bitmap::maximumSide + 1), std::invalid_argument);
    Bitmap tiny(2, 1);
    // Index 1 is the second pixel of the only row. The first is left alone to show that a new
    // bitmap starts at zero and that zero survives the round trip.
    tiny.data()[1] = 0xFF00FF00;
    const Bitmap back = Bitmap::decodePng(tiny.encodePng());
    EXPECT_EQ(back.pixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(back.pixel(0, 0), 0u);
}

}  // namespace
}  // namespace quorvane::sim::test
