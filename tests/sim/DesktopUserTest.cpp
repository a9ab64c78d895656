/*
 * Checks how the simulated user finds things by name, chooses from menus and refuses what cannot
 * be done. The fixture starts a task that pops up a menu and waits; a choice by the user reaches
 * the items' shared target and lets the task store its result in `chosen`. The refusal cases run
 * against that open menu and compare pointer, buttons, transcript and results before and after.
 * Lookups go by identifier, title or autosave name and answer frames in global coordinates.
 */
#include <gtest/gtest.h>

#include <functional>

#include "base/Task.h"
#include "base/TaskHandle.h"
#include "sim/UserInterfaceDesktop.h"
#include "sim/windows/MenuTracker.h"

namespace quorvane::sim::test {
namespace {

// Shared by the plain tests and the refusal cases; popUpMenu() needs a started desktop and returns
// while its menu is still open.
class DesktopUserTest : public UserInterfaceDesktopTest {
  protected:
    // Pops up this application's menu: "Edit Layout…", a disabled "Busy", "Layouts" with the
    // submenu "Compact" and a disabled "Wide", and answers what the user chose.
    void popUpMenu() {
        auto menu = ui().makeMenu("Status");
        // Returns the new item so that the caller can disable it or hang a submenu on it. All
        // items share one action and target, and are told apart by title.
        const auto add = [&](const std::shared_ptr<platform::Menu>& to, std::string title) {
            auto item = ui().makeMenuItem(std::move(title), "act", "");
            item->setTarget(target);
            to->addItem(item);
            return item;
        };
        add(menu, "Edit Layout…");
        add(menu, "Busy")->setEnabled(false);
        auto layouts = ui().makeMenu("Layouts");
        add(layouts, "Compact");
        add(layouts, "Wide")->setEnabled(false);
        add(menu, "Layouts")->setSubmenu(layouts);
        // Keeps the menu from working out for itself which items are enabled, as "Busy" has to
        // stay disabled.
        menu->setAutoenablesItems(false);
        // The lambda captures nothing on purpose: a coroutine copies its parameters into its
        // frame, but captures stay in the lambda object, which is gone once popUpMenu() returns.
        // The result may be a reference because it names a member of the fixture.
        auto task = [](std::shared_ptr<platform::Menu> shown,
                       std::optional<bool>& result) -> Task<void> {
            result = co_await shown->popUp(nullptr, {1000, 600});
        };
        handle = env.start(task(menu, chosen));
        // Runs the task up to its wait, so the menu is open when the caller goes on.
        env.runUntilIdle();
    }

    class Target final : public platform::MenuTarget {
      public:
        void performAction(std::string_view, platform::MenuItem& item) override {
            // The title is recorded, since the action is "act" for each item and would not tell
            // which one was chosen.
            performed.push_back(item.title());
        }
        std::vector<std::string> performed;
    };

    std::shared_ptr<Target> target = std::make_shared<Target>();
    // Empty as long as the pop-up has not answered, which differs from an answer of false.
    std::optional<bool> chosen;
    TaskHandle handle;
};

TEST_F(DesktopUserTest, FindsViewsAndStatusItemsByTheirNames) {
    startDesktop();
    auto panel = showPanel();
    auto own = addStatusItem();
    const Rect pop = world().findItem("Pop")->frame;
    EXPECT_EQ(user().frameOf("pop"), pop) << "by identifier";
    EXPECT_EQ(user().frameOf("Pop"), pop) << "by title";
    EXPECT_EQ(user().frameOf("Own"), world().findItem("Own")->frame) << "by autosave name";
    const Rect button = *user().frameOf("Quorvane.panel.button");
    const Rect panelFrame = server().toGlobal(panel->frame());
    // Global y grows downwards: the button's top is 50 above the panel's lower edge and, at a
    // height of 30, its own lower edge is 20 above it.
    EXPECT_EQ(button, Rect(panelFrame.x + 20, panelFrame.maxY() - 50, 100, 30))
        << "in global coordinates";
    EXPECT_EQ(user().locate("Quorvane.panel.button"), button.center());
    EXPECT_FALSE(user().frameOf("Nothing"));
    try {
        // For an unknown name locate() throws, where frameOf() answers with an empty optional.
        user().locate("Nothing");
        ADD_FAILURE() << "found what is not there";
    } catch (const UserActionError& error) {
        EXPECT_STREQ(error.what(), "nothing called \"Nothing\" is on screen");
    }
    panel->orderOut();
    EXPECT_FALSE(user().frameOf("Quorvane.panel.button")) << "its window left the screen";
}

// Every identifier the transcript shows: this application's windows and status item buttons
// have them too.
TEST_F(DesktopUserTest, FindsThisApplicationsWindowsAndStatusItemsByIdentifier) {
    startDesktop();
    auto panel = showPanel();
    panel->setAccessibilityIdentifier("Quorvane.panel");
    auto own = addStatusItem();
    own->button()->setAccessibilityIdentifier("Quorvane.own");
    env.runUntilIdle();
    EXPECT_EQ(user().frameOf("Quorvane.panel"), server().toGlobal(panel->frame()));
    EXPECT_EQ(user().frameOf("Quorvane.own"), world().findItem("Own")->frame);
    // The leading space and the line break make this match the whole identifier;
    // "Quorvane.panel.button" in the transcript would not satisfy it.
    EXPECT_NE(user().windowTranscript().find(" id Quorvane.panel\n"), std::string::npos)
        << user().windowTranscript();
    panel->orderOut();
    EXPECT_FALSE(user().frameOf("Quorvane.panel")) << "its window left the screen";
}

// The menu bar's line shows a title's line breaks as spaces; the user names it so.
TEST_F(DesktopUserTest, FindsAnExtraByItsLabelAsTheMenuBarLineShowsIt) {
    // In this raw string \n is two characters that JSON turns into a line break, so the title
    // really has two lines.
    start(R"({"screens": [{"frame": [0, 0, 1000, 700]}],
              "applications": [{"name": "Sync", "extras": [{"title": "Sync\nUp to date"}]}]})");
    ASSERT_NE(desktop().renderMenuBars().find("[Sync Up to date]"), std::string::npos)
        << desktop().renderMenuBars();
    const Rect frame = world().statusItems().front().frame;
    EXPECT_EQ(user().frameOf("Sync Up to date"), frame);
    EXPECT_EQ(user().frameOf("Sync\nUp to date"), frame);
    // One line break stands for exactly one space; runs of spaces are not folded to make a name
    // fit.
    EXPECT_FALSE(user().frameOf("Sync  Up to date"));
}

// An action that cannot be done, and what it says.
struct RefusedCase {
    // Used as the test's suffix, so it may hold only letters, digits and underscores and must be
    // unique within its suite.
    std::string name;
    std::function<void(DesktopUser&)> act;
    std::string message;
};

class RefusedActionTest : public DesktopUserTest,
                          public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedActionTest, ChangesNothing) {
    const RefusedCase& c = GetParam();
    startDesktop();
    user().click("Menu");
    popUpMenu();
    // Guards the setup: that a refused action leaves things alone says little unless there is a
    // pop-up it could have closed.
    ASSERT_EQ(world().popups().size(), 1u);
    const Point pointer = world().pointer();
    // The transcript stands for all the windows at once, so any visible change a refused action
    // made would show as a difference.
    const std::string before = user().windowTranscript();
    try {
        c.act(user());
        ADD_FAILURE() << "done";
    } catch (const UserActionError& error) {
        EXPECT_EQ(error.what(), c.message);
    }
    EXPECT_EQ(world().pointer(), pointer);
    // An action refused halfway, say after the mouse down of a drag, would leave a button pressed.
    EXPECT_EQ(desktop().inputEvents().pressedMouseButtons(), 0u);
    EXPECT_EQ(user().windowTranscript(), before);
    // Still empty, so the pop-up task is waiting yet: the refusal neither chose an item nor
    // dismissed the menu.
    EXPECT_FALSE(chosen);
    EXPECT_TRUE(target->performed.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedActionTest,
    ::testing::Values(RefusedCase{"clickOffEveryDisplay",
                                  [](DesktopUser& user) {
                                      user.click(Point{2000, 10});
                                  },
                                  "(2000,10) is on no display"},
                      RefusedCase{"dragOffEveryDisplay",
                                  [](DesktopUser& user) {
                                      // The start is on a display and the end is above its top
                                      // edge, so the end must be checked before the pointer moves
                                      // or the button goes down. The message keeps the fraction of
                                      // 10.5.
                                      user.drag(Point{10, 10}, Point{10.5, -4});
                                  },
                                  "(10.5,-4) is on no display"},
                      RefusedCase{"missingItem",
                                  [](DesktopUser& user) {
                                      // The first name exists and the second does not. The pointer
                                      // must not even have gone to "Layouts", so the whole path is
                                      // resolved before anything moves, and the message lists the
                                      // items of the submenu reached.
                                      user.chooseMenuItem({"Layouts", "Tall"});
                                  },
                                  "the open menu has no item \"Tall\" (its items: \"Compact\", "
                                  "\"Wide\")"},
                      RefusedCase{"disabledInSubmenu",
                                  [](DesktopUser& user) {
                                      user.chooseMenuItem({"Layouts", "Wide"});
                                  },
                                  "the menu item \"Wide\" is disabled"},
                      RefusedCase{"disabledItem",
                                  [](DesktopUser& user) { user.chooseMenuItem({"Busy"}); },
                                  "the menu item \"Busy\" is disabled"},
                      RefusedCase{"submenuChosen",
                                  [](DesktopUser& user) { user.chooseMenuItem({"Layouts"}); },
                                  "the menu item \"Layouts\" opens a submenu"},
                      RefusedCase{"noSubmenu",
                                  [](DesktopUser& user) {
                                      // Fails at the first name, which is a plain item, so "More"
                                      // is never looked up.
                                      user.chooseMenuItem({"Edit Layout…", "More"});
                                  },
                                  "the menu item \"Edit Layout…\" has no submenu"},
                      RefusedCase{"noAlert", [](DesktopUser& user) { user.answerAlert("OK"); },
                                  "no alert is showing to answer \"OK\""}),
    [](const ::testing::TestParamInfo<RefusedCase>& tested) { return tested.param.name; });

// A name in a message is quoted short and printable, however long and whatever its bytes.
INSTANTIATE_TEST_SUITE_P(
    Names, RefusedActionTest,
    ::testing::Values(
        RefusedCase{"huge",
                    [](DesktopUser& user) { user.click(std::string(10'000'000, 'W') + "\xff"); },
                    "nothing called \"" + std::string(80, 'W') + "\"\u2026 is on screen"},
        RefusedCase{"noUtf8", [](DesktopUser& user) { user.click("Wi\xff\xfe-\"Fi\"\n"); },
                    "nothing called \"Wi\\xff\\xfe-\\\"Fi\\\"\\x0a\" is on screen"}),
    [](const ::testing::TestParamInfo<RefusedCase>& tested) { return tested.param.name; });

TEST_F(DesktopUserTest, ChoosesThroughThisApplicationsSubmenus) {
    startDesktop();
    popUpMenu();
    user().chooseMenuItem({"Layouts", "Compact"});
    // An empty optional does not equal true, so this also shows that the pop-up has answered.
    EXPECT_EQ(chosen, true);
    EXPECT_EQ(target->performed, (std::vector<std::string>{"Compact"}));
    EXPECT_FALSE(server().menus().isTracking());
    try {
        // The item was there a moment ago; the refusal comes from the menu being closed, and the
        // message says so.
        user().chooseMenuItem({"Compact"});
        ADD_FAILURE() << "chose from a closed menu";
    } catch (const UserActionError& error) {
        EXPECT_STREQ(error.what(), "no menu is open to choose \"Compact\"");
    }
}

TEST_F(DesktopUserTest, ARightClickAndACommandClickReachAnExtraAsTheyAre) {
    startDesktop("15.3.0");
    user().click("Pop", DesktopUser::Click::right);
    EXPECT_EQ(world().popups().size(), 1u) << "extras open on either button";
    // Closes the pop-up of the right click; left open, it would make the check after the command
    // click fail whatever that click did.
    user().click(Point{400, 500});
    user().click("Pop", DesktopUser::Click::command);
    EXPECT_TRUE(world().popups().empty()) << "a command press is the system's drag";
}

}  // namespace
}  // namespace quorvane::sim::test
