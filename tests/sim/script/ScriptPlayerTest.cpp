/*
 * Plays lines of a user script against a desktop with one window of views and checks what arrives
 * there. A line is read into an action, which the player performs; the effects are then looked up
 * in the pad's recorded events, the scroll position, the world, the output stream or the
 * screenshot folder. The window has to be shown before the first line is played. One player serves
 * a whole test, so a held mouse button and the screenshot numbers carry over from line to line.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/FileContents.h"
#include "sim/ViewsWindowDesktop.h"
#include "sim/files/SystemPaths.h"
#include "sim/script/ScriptPlayer.h"
#include "sim/script/ScriptReader.h"
#include "sim/windows/Bitmap.h"

namespace quorvane::sim::test {
namespace {

namespace fs = std::filesystem;

// A folder of this test's own for the screenshots (not made yet), removed afterwards.
class ScreenshotFolder {
  public:
    ScreenshotFolder() {
        // mkdtemp writes the folder's final name over the X's, so it needs a buffer that can be
        // changed. The result is copied into the path before that buffer goes away.
        std::string pattern = (fs::temp_directory_path() / "quorvane-player-XXXXXX").string();
        parent_ = ::mkdtemp(pattern.data());
    }
    ~ScreenshotFolder() { fs::remove_all(parent_); }
    // Only the parent exists at first, so a test can tell whether the player made the folder.
    fs::path path() const { return parent_ / "shots"; }

  private:
    fs::path parent_;
};

class ScriptPlayerTest : public ViewsWindowTest {
  protected:
    // Reads and plays the lines, one after the other.
    void play(std::initializer_list<std::string_view> lines) {
        for (std::string_view line : lines) {
            const auto action = ScriptReader::read(line);
            // A line that cannot be read ends this function but not the test that called it, and
            // the lines after it are not played.
            ASSERT_TRUE(action) << line;
            player().perform(*action);
        }
    }
    // The message the line stops with.
    std::string refusal(std::string_view line) {
        try {
            // The line must be readable, since the action is used without a check. Only a refused
            // action gives a message; one that goes through gives "played".
            player().perform(*ScriptReader::read(line));
        } catch (const UserActionError& error) {
            return error.what();
        }
        return "played";
    }
    // Made at first use, so that the test can show its window beforehand, and then kept for the
    // rest of the test.
    ScriptPlayer& player() {
        if (!player_) {
            player_.emplace(env, desktop(), out, folder.path());
        }
        return *player_;
    }

    // Members are destroyed in reverse order, so the player goes before the stream and the folder
    // it was given.
    ScreenshotFolder folder;
    std::ostringstream out;
    std::optional<ScriptPlayer> player_;
};

TEST_F(ScriptPlayerTest, PlaysAPressHeldOverTimeAndADragSpreadOverADuration) {
    showViews();
    play({"press Quorvane.pad", "wait 100ms", "move Quorvane.pad@left+0,5 in 2 steps over 50ms",
          "release"});
    EXPECT_EQ(pad->calls(), (std::vector<std::string>{"down", "drag", "drag", "up"}));
    const auto drags = pad->entriesOf("drag");
    // The wait of 100 ms and the move of 50 ms add up to 0.15 s at the last of the two drags. The
    // time spent waiting counts as time with the button held.
    EXPECT_EQ(drags[1].at - pad->entriesOf("down").front().at, seconds(0.15));
    EXPECT_EQ(pad->entriesOf("tick").size(), 9u) << "0.15 s of 1/60 s ticks";
    EXPECT_EQ(pad->entriesOf("up").front().event.locationInWindow, (Point{241, 65}))
        << "1 point inside the pad's left edge, 5 points down";

    // Clears the first gesture's entries, so that the first "down" found below belongs to the
    // second one. Its three steps share 0.3 s evenly and the last falls at the end.
    pad->entries.clear();
    play({"drag Quorvane.pad to \"Ready\"@bottom in 3 steps over 0.3s"});
    const auto down = pad->entriesOf("down").front();
    std::vector<Duration> moments;
    for (const auto& drag : pad->entriesOf("drag")) {
        moments.push_back(drag.at - down.at);
    }
    EXPECT_EQ(moments, (std::vector<Duration>{seconds(0.1), seconds(0.2), seconds(0.3)}));
    EXPECT_EQ(world().pointer(), (Point{500, 566})) << "the label's bottom edge, 1 point inside";
}

TEST_F(ScriptPlayerTest, ScrollsAndClicksByTitleInAScope) {
    showViews();
    play({"scroll Quorvane.list by 40", "click \"Done\" in Quorvane.views"});
    EXPECT_EQ(scrollPosition(), (Point{0, 40}));
    EXPECT_EQ(doneClicks, 1);
    // After scrolling by 40, a row that exists but is out of view gets a different message from a
    // name the scope does not contain. Done is in the window but not in the list, so the scope
    // decides.
    EXPECT_EQ(refusal("click \"Row 9\" in Quorvane.list"),
              "\"Row 9\" in \"Quorvane.list\" is scrolled out of view");
    EXPECT_EQ(refusal("press \"Done\" in Quorvane.list"),
              "nothing called \"Done\" is on screen in \"Quorvane.list\"");
    EXPECT_EQ(refusal("release"), "the mouse button is not down (press first)");
    play({"scroll Quorvane.list by -15.5"});
    EXPECT_EQ(scrollPosition(), (Point{0, 24.5}));
}

TEST_F(ScriptPlayerTest, AWindowScreenshotShowsTheKeyWindowAlone) {
    showViews();
    // A red window of this application over part of it, in front but not key.
    auto cover =
        ui().makeWindow(Rect(150, 450, 200, 100), platform::windowStyle::borderless,
                        platform::BackingStore::buffered, platform::WindowCreation::deferred);
    cover->setBackgroundColor({1, 0, 0, 1});
    cover->setHasShadow(false);
    cover->orderFront();
    // Bringing the cover to the front must not make it key, or the picture would be of the cover.
    ASSERT_TRUE(window->isKeyWindow());

    // Both kinds of screenshot share one sequence of numbers, so the display's picture is number
    // 2.
    play({"screenshot window", "screenshot"});
    const fs::path picture = folder.path() / "001-window.png";
    EXPECT_EQ(out.str(), "screenshot " + picture.string() + "\nscreenshot " +
                             (folder.path() / "002-display-1.png").string() + "\n");
    std::error_code error;
    const auto png = readFileContents(picture, error);
    ASSERT_TRUE(png) << error.message();
    const Bitmap shown = Bitmap::decodePng(*png);
    EXPECT_EQ(shown.width(), 400);
    EXPECT_EQ(shown.height(), 228) << "its frame, title bar and all";
    int red = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            // A pixel holds alpha in its top byte, then red, then green. Strong red with little
            // green counts as the cover's colour.
            const std::uint32_t pixel = shown.pixel(x, y);
            red += ((pixel >> 16) & 0xff) > 200 && ((pixel >> 8) & 0xff) < 60 ? 1 : 0;
        }
    }
    EXPECT_EQ(red, 0) << "nothing in front of it";
    // An empty picture would contain no red either, so this makes sure the window was really
    // drawn.
    EXPECT_EQ(shown.pixel(200, 150) >> 24, 0xffu) << "the window's own body";
}

TEST_F(ScriptPlayerTest, AWindowScreenshotNeedsAKeyWindow) {
    showViews();
    window->orderOut();
    env.runUntilIdle();
    EXPECT_EQ(refusal("screenshot window"), "no window is key to take a screenshot of");
    // The key window is looked for before anything is written, so a refusal leaves no folder and
    // no output.
    EXPECT_FALSE(fs::exists(folder.path())) << "nothing was made";
    EXPECT_EQ(out.str(), "");
}

TEST_F(ScriptPlayerTest, ActionsAroundTheApplicationReachTheSimulatedUser) {
    showViews();
    const std::pair<std::string_view, std::string_view> refused[] = {
        {"choose-file table.plist", "no open panel is shown"},
        {"cancel-panel", "no open panel is shown"},
        {"quit", "this application has no main menu to quit from"},
        {"activate Safari", "no running application is called \"Safari\""},
        {"approve-login",
         "the login item does not wait for approval in System Settings' Login Items"},
    };
    for (const auto& [line, message] : refused) {
        EXPECT_EQ(refusal(line), message) << line;
    }
    play({"activate Finder", "grant event-access", "reopen"});
    // Process 310 is Finder in this desktop, so the activation went to the application that was
    // named.
    EXPECT_EQ(world().lock().applications().frontmostPid(), 310);
    EXPECT_TRUE(fs::exists(privacyGrantsFile(desktop().home()))) << "the system kept the grant";
}

TEST_F(ScriptPlayerTest, ProcessActionsCallTheirHooksAndCannotBeDoneWithoutThem) {
    showViews();
    EXPECT_EQ(refusal("crash"),
              "crash cannot be done here: nothing runs this script in a process of its own");
    EXPECT_EQ(refusal("positions"),
              "positions cannot be done here: nothing reads the position table for this script");

    int crashes = 0;
    // The first hook stands for the crash and the second writes the table to the stream it is
    // handed. They can be set on a player already in use, and the two actions refused above then
    // go through.
    player().setHooks({[&crashes] { ++crashes; }, [](std::ostream& to) { to << "the table\n"; }});
    play({"positions", "crash"});
    EXPECT_EQ(crashes, 1);
    EXPECT_EQ(out.str(), "the table\n");
}

TEST_F(ScriptPlayerTest, ScreenshotNumbersGoOnFromWhereAnEarlierProcessLeftThem) {
    showViews();
    player().continueNumberingAfter(4);
    play({"screenshot window"});
    // The count includes the 4 pictures of the earlier process, so it can be handed on as it is to
    // a later player.
    EXPECT_EQ(player().screenshotCount(), 5);
    EXPECT_EQ(out.str(), "screenshot " + (folder.path() / "005-window.png").string() + "\n");
}

}  // namespace
}  // namespace quorvane::sim::test
