/*
 * Puts a real main menu into a simulated desktop and checks the menu bar as a user meets it: which
 * titles show, what a click on one opens and what the keyboard reaches. The fixture builds the
 * menus and gives their items one target that logs action names, so a test can tell a chosen item
 * from one that did nothing. Titles are read afresh from the desktop's first menu bar at each
 * call. The Finder is in front after set-up, so tests that need this application's menus activate
 * it first.
 */
#include <gtest/gtest.h>

#include "sim/UserInterfaceDesktop.h"
#include "sim/windows/MenuTracker.h"
#include "sim/windows/SimMenu.h"
#include "sim/windows/WindowTranscript.h"

namespace quorvane::sim::test {
namespace {

// Keeps the action names in the order they are performed; an item that is refused leaves no entry.
class MenuActions final : public platform::MenuTarget {
  public:
    void performAction(std::string_view action, platform::MenuItem&) override {
        performed.emplace_back(action);
    }
    std::vector<std::string> performed;
};

// This application's main menu: its application menu ("App", shown under its name) with "Quit
// Quorvane" (command-Q), and "File" with "Close" (command-W) and a disabled "Export".
class MainMenuBarTest : public UserInterfaceDesktopTest {
  protected:
    void SetUp() override {
        startDesktop();
        auto bar = ui().makeMenu("Main");
        const auto submenu = [&](std::string title,
                                 std::vector<std::shared_ptr<platform::MenuItem>> items) {
            auto menu = ui().makeMenu(title);
            // With automatic enabling off, the state given by setEnabled stands: "Export" stays
            // disabled and the others enabled.
            menu->setAutoenablesItems(false);
            for (auto& item : items) {
                item->setTarget(actions);
                menu->addItem(item);
            }
            // The bar holds items, not menus, so each menu hangs from an item of the same title.
            // The title can be moved here because the menu was made from it above.
            auto holder = ui().makeMenuItem(std::move(title), "", "");
            holder->setSubmenu(menu);
            bar->addItem(holder);
        };
        auto exportItem = ui().makeMenuItem("Export", "export:", "e");
        exportItem->setEnabled(false);
        submenu("App", {ui().makeMenuItem("Quit Quorvane", "terminate:", "q")});
        submenu("File", {ui().makeMenuItem("Close", "performClose:", "w"), exportItem});
        application().setMainMenu(bar);
        env.runUntilIdle();
    }

    // The menu titles on the menu bar, left to right.
    std::vector<MenuTitle> titles() { return world().menuBars().front().menus; }
    std::string menuLine() {
        std::string line;
        for (const MenuTitle& title : titles()) {
            // The space goes before every title but the first: "Apple", then "Apple Finder", then
            // "Apple Finder File".
            line += (line.empty() ? "" : " ") + title.title;
        }
        return line;
    }
    Point titleCentre(std::string_view name) {
        for (const MenuTitle& title : titles()) {
            if (title.title == name) {
                return title.frame.center();
            }
        }
        // Records the failure and lets the caller go on with a default point.
        ADD_FAILURE() << "no menu title " << name;
        return {};
    }

    std::shared_ptr<MenuActions> actions = std::make_shared<MenuActions>();
};

// The applications brought to the front in turn, and the line of titles expected after the last of
// them.
struct FrontCase {
    const char* name;
    std::vector<std::string> activated;
    std::string menus;
};

class MainMenuFrontTest : public MainMenuBarTest,
                          public ::testing::WithParamInterface<FrontCase> {};

TEST_P(MainMenuFrontTest, TheBarShowsTheMainMenuOnlyWhileTheApplicationIsActive) {
    for (const std::string& name : GetParam().activated) {
        user().activate(name);
    }
    EXPECT_EQ(menuLine(), GetParam().menus);
}

// Both applications have a "File" menu, so the title after "Apple" is what tells whose menus are
// shown. The first case activates nothing and sees the Finder's.
INSTANTIATE_TEST_SUITE_P(
    Fronts, MainMenuFrontTest,
    ::testing::Values(FrontCase{"anotherApplicationFront", {}, "Apple Finder File"},
                      FrontCase{"active", {"Quorvane"}, "Apple Quorvane File"},
                      FrontCase{"resignedToAnother", {"Quorvane", "Finder"}, "Apple Finder File"}),
    [](const ::testing::TestParamInfo<FrontCase>& tested) { return tested.param.name; });

TEST_F(MainMenuBarTest, TheApplicationMenuIsTitledWithTheApplicationsName) {
    user().activate("Quorvane");
    const std::string line = desktop().renderMenuBars();
    // The fixture gave this menu the title "App"; finding "Quorvane" in its place shows that the
    // bar uses the application's name.
    EXPECT_NE(line.find(": Apple Quorvane File ..."), std::string::npos) << line;
}

TEST_F(MainMenuBarTest, ClickingATitleOpensItsMenuWhoseEnabledItemsCanBeChosen) {
    user().activate("Quorvane");
    user().click(UserTarget("File"));
    MenuTracker& menus = server().menus();
    ASSERT_TRUE(menus.isTracking());
    const std::string shown = WindowTranscript::describe(server(), *menus.windows().front());
    // The line break straight after the key shows that no "disabled" mark follows.
    EXPECT_NE(shown.find("item \"Close\" ⌘W\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("item \"Export\" ⌘E disabled"), std::string::npos) << shown;
    // Counted from "Apple" at 0 and "Quorvane" at 1, "File" is at 2.
    const MenuTitle title = titles().at(2);
    // The menu window's frame is taken to global coordinates first, the space of the title's
    // frame. Only the left edges are compared.
    EXPECT_EQ(server().toGlobal(menus.windows().front()->frame()).minX(), title.frame.minX())
        << "below its title";
    EXPECT_TRUE(title.open) << "its title highlighted";

    try {
        user().chooseMenuItem({"Export"});
        ADD_FAILURE() << "chose a disabled item";
    } catch (const UserActionError& error) {
        EXPECT_STREQ(error.what(), "the menu item \"Export\" is disabled");
    }
    // The path starts at the item, with no new click on "File", so the refused choice must have
    // left the menu open.
    user().chooseMenuItem({"Close"});
    EXPECT_EQ(actions->performed, (std::vector<std::string>{"performClose:"}));
    EXPECT_FALSE(menus.isTracking());
    // Read again from the bar, as the copy in title still says open.
    EXPECT_FALSE(titles().at(2).open);
}

TEST_F(MainMenuBarTest, AnotherApplicationsTitlesOpenNothingOfThisOne) {
    // Clicks a point taken from the bar itself. The Finder is in front, so this is the title of
    // its menu, and this application's tracker must stay idle.
    user().click(titleCentre("File"));
    EXPECT_FALSE(server().menus().isTracking()) << "Finder's File menu is Finder's";
}

TEST_F(MainMenuBarTest, KeyEquivalentsStillGoThroughTheMainMenu) {
    user().activate("Quorvane");
    user().typeKey(*Keyboard::combination("command+w"));
    // "Export" has this key but is disabled, so it must add nothing to the log.
    user().typeKey(*Keyboard::combination("command+e"));
    EXPECT_EQ(actions->performed, (std::vector<std::string>{"performClose:"}))
        << "the disabled item's key does nothing";
}

TEST_F(MainMenuBarTest, ItemsAddedLaterJoinTheBar) {
    user().activate("Quorvane");
    auto help = ui().makeMenuItem("Help", "", "");
    help->setSubmenu(ui().makeMenu("Help"));
    application().mainMenu()->addItem(help);
    // Read straight after the change, without running the loop: the bar follows the main menu at
    // once, both when an item is added and when it is removed.
    EXPECT_EQ(menuLine(), "Apple Quorvane File Help");
    application().mainMenu()->removeItem(*help);
    EXPECT_EQ(menuLine(), "Apple Quorvane File");
}

}  // namespace
}  // namespace quorvane::sim::test
