/*
 * Moves a simulated pointer over open menus and checks what lights up, which submenus open and
 * what a release chooses. One "File" menu serves both the menu bar and a status item, so the same
 * rows can be tried through either way in. Tests open it with open(), move with pointAt(), and
 * read the state back from the tracker's windows, where level 0 is the menu first opened and each
 * submenu is one level deeper. Rests are timed by fast-forwarding the environment's clock past
 * MenuTracker::submenuDelay, so no test waits in real time.
 */
#include <gtest/gtest.h>

#include "sim/UserInterfaceDesktop.h"
#include "sim/windows/Bitmap.h"
#include "sim/windows/MenuContentView.h"
#include "sim/windows/MenuTracker.h"
#include "sim/windows/WindowTranscript.h"

namespace quorvane::sim::test {
namespace {

// An empty list shows that pointing and dragging alone chose nothing; otherwise it holds the
// chosen actions in order.
class ChosenActions final : public platform::MenuTarget {
  public:
    void performAction(std::string_view action, platform::MenuItem&) override {
        performed.emplace_back(action);
    }
    std::vector<std::string> performed;
};

// How the menu under test opens.
enum class Opening {
    clickOnTitle,     // a click on "File" in the menu bar
    pressOnTitle,     // the button goes down on "File" and stays down: every move is a drag
    statusItemRight,  // a right click on this application's status item, which pops it up
};

// This application's main menu with "File": "New", a disabled "Export", a separator, "Recent"
// (submenu "Notes.txt", "Plans.txt"), "Share" (submenu "Mail") and "Close"; its status item
// ("Own") pops the same menu up on a right click.
class MenuPointerTest : public UserInterfaceDesktopTest {
  protected:
    void SetUp() override {
        startDesktop();
        file = ui().makeMenu("File");
        // Without this the menu could decide for itself which items are enabled, and "Export" has
        // to stay disabled.
        file->setAutoenablesItems(false);
        file->addItem(item("New", "newDocument:"));
        auto exportItem = item("Export", "export:");
        exportItem->setEnabled(false);
        file->addItem(exportItem);
        // Enabled, as nothing stops an application doing: still no row to highlight.
        auto separator = ui().makeSeparatorItem();
        separator->setEnabled(true);
        file->addItem(separator);
        file->addItem(
            holder("Recent", {item("Notes.txt", "openNotes:"), item("Plans.txt", "openPlans:")}));
        file->addItem(holder("Share", {item("Mail", "mail:")}));
        file->addItem(item("Close", "performClose:"));
        auto bar = ui().makeMenu("Main");
        bar->addItem(holder("App", {item("Quit Quorvane", "terminate:")}));
        bar->addItem(holder("File", file));
        application().setMainMenu(bar);
        statusItem = addStatusItem();
        // Places the menu by the button's own bounds, 4 beyond their maxY: a button 22 high gives
        // y = 26. The menu is file itself, so the status item shows the same rows as the bar.
        statusItem->button()->setAction([this](platform::StatusBarButton& button) {
            (void)file->popUp(nullptr, {0, button.bounds().maxY() + 4}, button);
        });
        // The bar shows this application's titles only while it is active, and open() looks for
        // "File" there.
        user().activate("Quorvane");
        env.runUntilIdle();
    }

    // Gives each plain item the logging target. Holders of submenus get neither target nor action,
    // so they never appear in performed.
    std::shared_ptr<platform::MenuItem> item(std::string title, std::string action) {
        auto made = ui().makeMenuItem(std::move(title), std::move(action), "");
        made->setTarget(actions);
        return made;
    }
    // Builds the submenu from a list of items, then hands it to the overload below, which takes a
    // finished menu.
    std::shared_ptr<platform::MenuItem> holder(
        std::string title, std::vector<std::shared_ptr<platform::MenuItem>> items) {
        auto menu = ui().makeMenu(title);
        menu->setAutoenablesItems(false);
        for (auto& entry : items) {
            menu->addItem(entry);
        }
        return holder(std::move(title), menu);
    }
    std::shared_ptr<platform::MenuItem> holder(std::string title,
                                               std::shared_ptr<platform::Menu> menu) {
        auto made = ui().makeMenuItem(std::move(title), "", "");
        made->setSubmenu(std::move(menu));
        return made;
    }

    void open(Opening opening) {
        switch (opening) {
            case Opening::clickOnTitle:
                user().click("File");
                break;
            case Opening::pressOnTitle:
                user().press("File");
                break;
            case Opening::statusItemRight:
                user().click("Own", DesktopUser::Click::right);
                break;
        }
        // Leaves only this function when it fails; the test that called open() carries on.
        ASSERT_TRUE(menus().isTracking());
    }

    MenuTracker& menus() { return server().menus(); }
    // The view that draws the menu at that level. A level with no open window throws from at(),
    // and a window with another kind of root throws from the cast. The reference is good only
    // while that menu is open, so the helpers fetch it anew at each call.
    MenuContentView& content(std::size_t level) {
        auto window = menus().windows().at(level);
        // Rows have their final frames only after layout, and both row() and the drawing test read
        // those frames.
        window->layoutIfNeeded();
        return dynamic_cast<MenuContentView&>(window->root());
    }
    // The centre of the row of the open menu at `level` with that title ("-": its separator),
    // in global coordinates.
    Point row(std::string_view title, std::size_t level = 0) {
        MenuContentView& view = content(level);
        for (const auto& shown : view.rows()) {
            // "-" asks for a separator by kind and not by title; anything else has to match the
            // title exactly. The first match wins.
            const bool found =
                title == "-" ? shown.item->isSeparatorItem() : shown.item->title() == title;
            if (found) {
                // Three steps lead to the pointer's space: from the view to its window (nullptr),
                // from the window to the screen, and from there to global coordinates.
                const Rect inWindow = view.convertRectTo(shown.frame, nullptr);
                return server()
                    .toGlobal(menus().windows().at(level)->convertRectToScreen(inWindow))
                    .center();
            }
        }
        ADD_FAILURE() << "no row " << title << " in the menu at level " << level;
        return {};
    }
    // The pointer goes to a row of the menu at `level`, or away from the menus ("away").
    void pointAt(std::string_view title, std::size_t level = 0) {
        // "away" is checked first, so it needs no row and ignores the level.
        user().move(title == "away" ? away : row(title, level), {2});
    }
    // The title of the item drawn highlighted in the menu at `level` ("-" for a separator, ""
    // for none).
    std::string highlighted(std::size_t level = 0) {
        const SimMenuItem* lit = content(level).highlightedItem();
        if (!lit) {
            return "";
        }
        return lit->isSeparatorItem() ? "-" : lit->title();
    }
    // The titles of the open menus' windows after the first: their menus' first items.
    std::vector<std::string> openSubmenus() {
        std::vector<std::string> firstItems;
        const auto windows = menus().windows();
        // Starts at 1 because window 0 is the menu that was opened first. With "Recent" open the
        // result is {"Notes.txt"}, with "Share" it is {"Mail"}, and with no submenu it is empty.
        for (std::size_t level = 1; level < windows.size(); ++level) {
            firstItems.push_back(content(level).rows().front().item->title());
        }
        return firstItems;
    }
    std::string transcript(std::size_t level = 0) {
        return WindowTranscript::describe(server(), *menus().windows().at(level));
    }

    // On the Finder's document window, away from every menu.
    const Point away{300, 500};
    std::shared_ptr<platform::Menu> file;
    std::shared_ptr<platform::StatusItem> statusItem;
    std::shared_ptr<ChosenActions> actions = std::make_shared<ChosenActions>();
};

// ---------------------------------------------------------------------------------------------
// The row under the pointer

struct HighlightCase {
    const char* name;
    Opening opening;
    // Where the pointer goes in turn: rows of the menu by title, "-" for its separator, "away".
    std::vector<std::string> moves;
    std::string highlighted;
    // Makes GoogleTest show a failing case by its name instead of the bytes of the struct.
    friend void PrintTo(const HighlightCase& tested, std::ostream* out) { *out << tested.name; }
};

class MenuHighlightTest : public MenuPointerTest,
                          public ::testing::WithParamInterface<HighlightCase> {};

// Checks the highlight twice: in the view's own state and in the written transcript. The two must
// agree, and the transcript must have no second row marked.
TEST_P(MenuHighlightTest, TheEnabledItemUnderThePointerIsHighlighted) {
    open(GetParam().opening);
    EXPECT_EQ(highlighted(), "") << "nothing lit before the pointer moves over the menu";
    for (const std::string& move : GetParam().moves) {
        pointAt(move);
    }
    EXPECT_EQ(highlighted(), GetParam().highlighted);
    const std::string shown = transcript();
    // Counts the marks in the transcript. The line break in the search text ties each match to the
    // end of a row, and going on from at + 1 finds the next one.
    const auto marks = [&shown] {
        int count = 0;
        for (auto at = shown.find(" highlighted\n"); at != std::string::npos;
             at = shown.find(" highlighted\n", at + 1)) {
            ++count;
        }
        return count;
    }();
    if (GetParam().highlighted.empty()) {
        EXPECT_EQ(marks, 0) << shown;
    } else {
        EXPECT_EQ(marks, 1) << shown;
        // The count alone would accept the wrong row, so the mark must also stand on the expected
        // item's line.
        EXPECT_NE(shown.find("item \"" + GetParam().highlighted + "\" highlighted\n"),
                  std::string::npos)
            << shown;
    }
    EXPECT_TRUE(menus().isTracking()) << "moving chooses nothing";
    EXPECT_TRUE(actions->performed.empty());
}

// The cases that end on a disabled row, the separator or outside the menu mostly light a row
// first, so they show that an old highlight is cleared and not just that none is added.
INSTANTIATE_TEST_SUITE_P(
    Moves, MenuHighlightTest,
    ::testing::Values(
        HighlightCase{"enabledItem", Opening::clickOnTitle, {"New"}, "New"},
        HighlightCase{"lastOfSeveral", Opening::clickOnTitle, {"New", "Close"}, "Close"},
        HighlightCase{"disabledItem", Opening::clickOnTitle, {"Export"}, ""},
        HighlightCase{"fromAnItemOntoADisabledOne", Opening::clickOnTitle, {"New", "Export"}, ""},
        HighlightCase{"separator", Opening::clickOnTitle, {"New", "-"}, ""},
        HighlightCase{"offTheMenu", Opening::clickOnTitle, {"Close", "away"}, ""},
        HighlightCase{"backOntoTheMenu", Opening::clickOnTitle, {"Close", "away", "New"}, "New"},
        HighlightCase{"draggedWithTheButtonDown", Opening::pressOnTitle, {"Close"}, "Close"},
        HighlightCase{"draggedOff", Opening::pressOnTitle, {"Close", "away"}, ""},
        HighlightCase{"draggedOntoADisabledItem", Opening::pressOnTitle, {"Export"}, ""},
        HighlightCase{"statusMenu", Opening::statusItemRight, {"Close"}, "Close"},
        HighlightCase{"statusMenuSeparator", Opening::statusItemRight, {"-"}, ""}),
    [](const ::testing::TestParamInfo<HighlightCase>& tested) { return tested.param.name; });

// Looks at the pixels actually drawn, so a highlight that is recorded but never painted fails
// here.
TEST_F(MenuPointerTest, TheHighlightedRowIsDrawnInTheSelectionColour) {
    open(Opening::clickOnTitle);
    const auto number = menus().windows().front()->number();
    const auto rowFrame = [this](std::string_view title) {
        for (const auto& shown : content(0).rows()) {
            if (shown.item->title() == title) {
                return shown.frame;
            }
        }
        return Rect{};
    };
    // Just inside the row's left end, where only the selection's fill can be.
    const auto fill = [&](std::string_view title) {
        // The row's frame is used directly as a position in the window's picture, 8 in from the
        // left and halfway down.
        const Rect frame = rowFrame(title);
        // Taken anew at each call, since a picture shows the window as it was when taken.
        const Bitmap picture = desktop().screen().windowPicture(number);
        const std::uint32_t pixel =
            picture.pixel(static_cast<int>(frame.minX()) + 8, static_cast<int>(frame.midY()));
        // Drops the top byte, so that only the three colour bytes are compared.
        return pixel & 0xFFFFFFu;
    };
    // The unlit colour, taken before the pointer enters the menu; the later checks compare against
    // it.
    const std::uint32_t plain = fill("New");
    pointAt("New");
    const std::uint32_t lit = fill("New");
    EXPECT_NE(lit, plain);
    // Blue is the lowest byte and red the third. A pixel of 0x0A84FF, for example, gives blue 255
    // and red 10, which passes both limits.
    const int blue = static_cast<int>(lit & 0xFF);
    const int red = static_cast<int>((lit >> 16) & 0xFF);
    EXPECT_GT(blue, 200) << std::hex << lit << ": the accent colour";
    EXPECT_LT(red, 40) << std::hex << lit;
    EXPECT_EQ(fill("Close"), plain) << "the other rows stay plain";
    pointAt("away");
    EXPECT_EQ(fill("New"), plain) << "off the menu nothing is lit";
}

// ---------------------------------------------------------------------------------------------
// Submenus under a resting pointer

TEST_F(MenuPointerTest, ASubmenuOpensOnlyOnceThePointerHasRestedOnItsItem) {
    open(Opening::clickOnTitle);
    pointAt("Recent");
    EXPECT_EQ(highlighted(), "Recent");
    // Together with the next step this makes exactly submenuDelay: one millisecond short nothing
    // may be open, and at the full delay the submenu has to be.
    env.fastForwardBy(MenuTracker::submenuDelay - milliseconds(1));
    EXPECT_TRUE(openSubmenus().empty()) << "not yet";
    env.fastForwardBy(milliseconds(1));
    EXPECT_EQ(openSubmenus(), std::vector<std::string>{"Notes.txt"});
    EXPECT_NE(transcript().find("item \"Recent\" submenu highlighted\n"), std::string::npos)
        << transcript();

    pointAt("Notes.txt", 1);
    EXPECT_EQ(highlighted(1), "Notes.txt");
    EXPECT_EQ(highlighted(0), "Recent") << "the item whose submenu is open stays lit";
    // Leaving clears the row in the submenu but neither closes the submenu nor unlights the item
    // it hangs from.
    pointAt("away");
    EXPECT_EQ(highlighted(1), "");
    EXPECT_EQ(highlighted(0), "Recent") << "off the menus, only the open submenu's item";
    EXPECT_EQ(openSubmenus(), std::vector<std::string>{"Notes.txt"});
}

TEST_F(MenuPointerTest, MovingWithinTheItemKeepsTheRestGoing) {
    open(Opening::clickOnTitle);
    pointAt("Recent");
    env.fastForwardBy(MenuTracker::submenuDelay / 2);
    const Point centre = row("Recent");
    // Still on the same row, 30 to the right and 2 down. Were the rest to start again here, only
    // half the delay would have passed at the check and nothing would be open.
    user().move(Point{centre.x + 30, centre.y + 2}, {1});
    env.fastForwardBy(MenuTracker::submenuDelay / 2);
    EXPECT_EQ(openSubmenus(), std::vector<std::string>{"Notes.txt"});
}

TEST_F(MenuPointerTest, BackOnTheItemWhoseSubmenuIsOpenTheSubmenuStaysAsItIs) {
    open(Opening::clickOnTitle);
    pointAt("Recent");
    env.fastForwardBy(MenuTracker::submenuDelay);
    // Kept to compare by identity: a submenu closed and opened again would show the same rows in a
    // different window.
    const auto submenu = menus().windows().at(1);
    pointAt("Plans.txt", 1);
    pointAt("Recent");
    // Twice the delay, so that a rest begun by coming back would have run out by now.
    env.fastForwardBy(MenuTracker::submenuDelay * 2);
    ASSERT_EQ(menus().windows().size(), 2u);
    EXPECT_EQ(menus().windows().at(1), submenu) << "not closed and opened again";
    EXPECT_EQ(highlighted(0), "Recent");
    EXPECT_EQ(highlighted(1), "") << "the pointer left the submenu";
}

TEST_F(MenuPointerTest, ASubmenuOpenedOtherwiseEndsTheRestAndTakesTheHighlight) {
    open(Opening::clickOnTitle);
    pointAt("Recent");
    // Opens the submenu directly while the pointer still lies on "Recent", so the highlight has to
    // follow the open submenu and not the pointer.
    menus().openSubmenu("Share");
    EXPECT_EQ(highlighted(), "Share") << "one row lit, the open submenu's";
    // Had the rest on "Recent" survived, it would end within this time and put "Notes.txt" in
    // place of "Mail".
    env.fastForwardBy(MenuTracker::submenuDelay * 2);
    EXPECT_EQ(openSubmenus(), std::vector<std::string>{"Mail"}) << "the rest on Recent is over";
}

TEST_F(MenuPointerTest, AMenuClosedDuringARestOpensNothingLater) {
    open(Opening::clickOnTitle);
    pointAt("Recent");
    // Closes the menu with the rest half done; its timer must not bring a menu back.
    user().typeKey(*Keyboard::combination("escape"));
    ASSERT_FALSE(menus().isTracking());
    env.fastForwardBy(MenuTracker::submenuDelay * 2);
    EXPECT_FALSE(menus().isTracking());
    EXPECT_TRUE(menus().windows().empty());
}

TEST_F(MenuPointerTest, ADesktopEndedDuringARestLeavesNothingToFire) {
    open(Opening::clickOnTitle);
    pointAt("Recent");
    // Counted while the rest is running, so its timer is among them. The check below asks for
    // fewer rather than exactly one fewer, as other timers may end with the desktop.
    const std::size_t timers = env.loop().pendingTimerCount();
    desktop_.reset();
    EXPECT_LT(env.loop().pendingTimerCount(), timers) << "the rest's timer went with the menu";
    // Runs the loop past the time the rest would have ended. The desktop is gone, so a timer left
    // behind would act on destroyed objects.
    env.fastForwardBy(MenuTracker::submenuDelay * 2);
}

TEST_F(MenuPointerTest, PassingOverASubmenuItemOpensNothing) {
    open(Opening::clickOnTitle);
    pointAt("Recent");
    // Half a rest only; the pointer then moves to an item without a submenu, and the long wait
    // that follows must not complete it.
    env.fastForwardBy(MenuTracker::submenuDelay / 2);
    pointAt("Close");
    env.fastForwardBy(MenuTracker::submenuDelay * 2);
    EXPECT_TRUE(openSubmenus().empty()) << "the pointer moved on before the rest was over";
    EXPECT_EQ(highlighted(), "Close");

    // The same again, but leaving the menu altogether, where no new row takes over the highlight.
    pointAt("Share");
    env.fastForwardBy(MenuTracker::submenuDelay / 2);
    pointAt("away");
    env.fastForwardBy(MenuTracker::submenuDelay * 2);
    EXPECT_TRUE(openSubmenus().empty()) << "nor when it left the menu";
    EXPECT_EQ(highlighted(), "");
}

TEST_F(MenuPointerTest, RestingOnAnotherSubmenuItemClosesTheFirstSubmenu) {
    open(Opening::clickOnTitle);
    pointAt("Recent");
    env.fastForwardBy(MenuTracker::submenuDelay);
    ASSERT_EQ(openSubmenus(), std::vector<std::string>{"Notes.txt"});
    pointAt("Share");
    env.fastForwardBy(MenuTracker::submenuDelay);
    // One entry, not two: the submenu of "Share" replaces that of "Recent" at level 1.
    EXPECT_EQ(openSubmenus(), std::vector<std::string>{"Mail"});
    EXPECT_EQ(highlighted(), "Share");

    pointAt("New");
    // Checked with no time passed since the move, so a plain item closes the submenu at once,
    // while opening one takes a rest.
    EXPECT_TRUE(openSubmenus().empty()) << "a plain item closes the open submenu";
    EXPECT_EQ(highlighted(), "New");
}

TEST_F(MenuPointerTest, ChoosingThroughASubmenuStillWorksWhereThePointerRests) {
    open(Opening::clickOnTitle);
    // Leaves the pointer on another item, whose action must not be performed in place of the one
    // the path names.
    pointAt("Close");
    user().chooseMenuItem({"Share", "Mail"});
    EXPECT_EQ(actions->performed, std::vector<std::string>{"mail:"});
    EXPECT_FALSE(menus().isTracking());
}

// ---------------------------------------------------------------------------------------------
// Press, drag, release

struct ReleaseCase {
    const char* name;
    // Rows dragged over in turn, each as "title" or "title@level", resting on each for the
    // submenu delay when `rest` is set.
    std::vector<std::string> drags;
    // Needed for drags into a submenu, whose rows exist only after a rest on the item that holds
    // it.
    bool rest;
    std::vector<std::string> performed;
    bool stillOpen;
    friend void PrintTo(const ReleaseCase& tested, std::ostream* out) { *out << tested.name; }
};

class MenuReleaseTest : public MenuPointerTest,
                        public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(MenuReleaseTest, ReleasingAfterADragFromTheMenuBarChoosesTheItemUnderThePointer) {
    open(Opening::pressOnTitle);
    for (const std::string& drag : GetParam().drags) {
        const auto at = drag.find('@');
        // "Plans.txt@1" has its '@' at 9, which gives level 1 and the title "Plans.txt". Without
        // '@' the position is npos: the level is 0, and the substr below returns the whole text.
        const std::size_t level = at == std::string::npos ? 0 : std::stoul(drag.substr(at + 1));
        pointAt(drag.substr(0, at), level);
        if (GetParam().rest) {
            // Resting on "Recent" opens level 1, which the next drag points into; without it,
            // content(1) would find no window and throw.
            env.fastForwardBy(MenuTracker::submenuDelay);
        }
    }
    // The button has been down since open(), so this one release ends the whole drag wherever the
    // pointer is.
    user().release();
    EXPECT_EQ(actions->performed, GetParam().performed);
    EXPECT_EQ(menus().isTracking(), GetParam().stillOpen);
}

// A release closes the menu only when it chooses something. On a disabled row it performs nothing
// and the menu stays; with no drag at all, press and release on the title act like a click and
// leave it open.
INSTANTIATE_TEST_SUITE_P(
    Releases, MenuReleaseTest,
    ::testing::Values(
        ReleaseCase{"onAnItem", {"Close"}, false, {"performClose:"}, false},
        ReleaseCase{"onTheLastItemDraggedOver", {"New", "Close"}, false, {"performClose:"}, false},
        ReleaseCase{"inASubmenu", {"Recent", "Plans.txt@1"}, true, {"openPlans:"}, false},
        ReleaseCase{"onADisabledItem", {"Export"}, false, {}, true},
        ReleaseCase{"onTheTitleItself", {}, false, {}, true}),
    [](const ::testing::TestParamInfo<ReleaseCase>& tested) { return tested.param.name; });

}  // namespace
}  // namespace quorvane::sim::test
