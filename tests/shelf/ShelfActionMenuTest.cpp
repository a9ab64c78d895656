/*
 * Lets the chooser walk another application's menu through simulated accessibility, show a mirror
 * of it and answer with the element the user picked. JSON helpers build the menu, which becomes
 * that of an extra on the desktop; choose() then creates a chooser, starts its coroutine and runs
 * the virtual loop until idle. After that, an empty `choice` means that the mirror is up and
 * waiting, and a filled one that the chooser has answered. Tests go on by picking, dismissing or
 * cancelling, or they first slow down or damage single elements to reach the limits on depth, item
 * count and time.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Task.h"
#include "base/TaskHandle.h"
#include "shelf/ShelfActionMenu.h"
#include "shelf/ShelfDesktopFixture.h"
#include "sim/input/Keyboard.h"
#include "sim/windows/SimMenu.h"
#include "sim/windows/SimWindow.h"

namespace quorvane::test {
namespace {

using platform::AXElement;
using platform::AXError;
using Choice = ShelfActionMenu::Choice;

// The extra "Clock" of "Tools": a menu with a command, a disabled one, a separator, a checked
// and an unchecked item, a submenu, and a last command.
nlohmann::json sampleMenu() {
    return nlohmann::json::parse(R"([
      { "title": "Open" },
      { "title": "Busy", "enabled": false },
      "-",
      { "title": "Show Seconds", "mark": "✓" },
      { "title": "Flash", "mark": "" },
      { "title": "More", "submenu": [ { "title": "Deep" },
                                      { "title": "Locked", "enabled": false, "mark": "✓" } ] },
      { "title": "Quit" }
    ])");
}

// Adds the menu as an extra to the second application of the shared desktop, the one that shows up
// as "Tools" in the record of chosen items. extraMenu() finds the extra again by its identifier
// "clock", so the two have to agree.
std::string menuDesktopJson(const nlohmann::json& menu) {
    auto scenario = nlohmann::json::parse(shelfDesktopJson());
    scenario["applications"][1]["extras"].push_back(
        {{"identifier", "clock"}, {"title", "Clock"}, {"menu", menu}});
    return scenario.dump();
}

// Items titled "Item 0" to "Item n-1".
nlohmann::json flatMenu(int count) {
    auto menu = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        menu.push_back({{"title", "Item " + std::to_string(i)}});
    }
    return menu;
}

// A menu whose every level holds one item, "Level k", leading one level further down; the
// deepest holds "Bottom". `levels` menus in all.
nlohmann::json nestedMenu(int levels) {
    nlohmann::json menu = nlohmann::json::array({{{"title", "Bottom"}}});
    // Builds from the inside out, starting with the deepest menu. nestedMenu(3) wraps "Bottom" in
    // "Level 1" and that in "Level 0", which makes three menus; nestedMenu(1) skips the loop and
    // is just "Bottom".
    for (int level = levels - 2; level >= 0; --level) {
        menu = nlohmann::json::array(
            {{{"title", "Level " + std::to_string(level)}, {"submenu", menu}}});
    }
    return menu;
}

// Holds one chooser, its running task and the answer. The members are public because the fault
// cases are lambdas that receive the fixture by reference.
class ShelfActionMenuTest : public ShelfDesktopTest {
  public:
    void stopApplication() override {
        // The running coroutine keeps its own reference to the chooser, so resetting `action`
        // alone need not destroy it; the task's handle is let go first.
        handle = TaskHandle();
        action.reset();
    }

    void startMenu(const nlohmann::json& menu) { start(menuDesktopJson(menu)); }

    sim::SimAccessibility& ax() { return desktop().accessibility(); }
    std::uint64_t id(const AXElement& element) {
        return *sim::SimAccessibility::identifier(element);
    }

    // A failed read and a value of another type both come back as an empty list, so callers cannot
    // tell an unreadable element from one without children.
    std::vector<AXElement> children(const AXElement& element) {
        auto value = ax().copyAttributeValue(element, "AXChildren");
        const auto* list = value ? platform::valueAs<std::vector<AXElement>>(*value) : nullptr;
        return list ? *list : std::vector<AXElement>{};
    }
    // An unreadable title becomes "", the same as that of a separator. menuItem({""}) relies on
    // this to find the sample menu's separator.
    std::string title(const AXElement& element) {
        auto value = ax().copyAttributeValue(element, "AXTitle");
        const auto* text = value ? platform::valueAs<std::string>(*value) : nullptr;
        return text ? *text : "";
    }
    // The extra's menu element.
    AXElement extraMenu() {
        const AXElement extra = ax().element(world().elementOf(world().findItem("clock")->id));
        // The extra's children are searched by role, so this needs the menu to report AXMenu. A
        // test that changes or breaks that role must fetch the element beforehand.
        for (const AXElement& child : children(extra)) {
            auto role = ax().copyAttributeValue(child, "AXRole");
            if (role && *platform::valueAs<std::string>(*role) == "AXMenu") {
                return child;
            }
        }
        ADD_FAILURE() << "the extra has no menu";
        return {};
    }
    // The element of the extra's menu item along `path` of titles (separators are "").
    AXElement menuItem(const std::vector<std::string>& path) {
        AXElement menu = extraMenu();
        AXElement found;
        // Each step takes the first child with the wanted title and goes down through that item's
        // first child, its submenu. {"More", "Deep"} thus finds "More" in the top menu and "Deep"
        // in the menu below it. A leaf has nothing below, so a path must end there.
        for (const std::string& step : path) {
            found = {};
            for (const AXElement& child : children(menu)) {
                if (title(child) == step) {
                    found = child;
                    break;
                }
            }
            EXPECT_FALSE(found.isNull()) << "no item " << step;
            const auto below = children(found);
            menu = below.empty() ? AXElement() : below.front();
        }
        return found;
    }

    // Starts choosing from the extra's menu (or `from`) with a walk created now.
    void choose(std::optional<AXElement> from = std::nullopt, Point at = {900, 1000}) {
        // A new chooser for each pick, because its time allowance runs from creation and not from
        // the call to choose().
        action = ShelfActionMenu::create({ax(), platform().userInterface, env.loop().clock()});
        choice.reset();
        const AXElement element = from ? *from : extraMenu();
        const TimePoint began = env.loop().now();
        // The coroutine takes what it needs as parameters, which are copied into its frame.
        // Captures would live in this local lambda, which is gone while the pick still waits for
        // the user. `out` refers to the fixture's `choice`, which outlasts the task.
        auto run = [](std::shared_ptr<ShelfActionMenu> menu, AXElement walked, Point point,
                      std::optional<Choice>& out) -> Task<void> {
            out = co_await menu->choose(walked, point);
        };
        handle = env.start(run(action, element, at, choice));
        env.runUntilIdle();
        // Covers the walk up to the mirror being shown or refused. What the user does afterwards
        // is not included, so it can be compared with the chooser's time limit.
        walkTime = env.loop().now() - began;
    }

    std::shared_ptr<sim::SimMenu> shownMenu() {
        return desktop().windowSystem().server().menus().rootMenu();
    }
    // The mirrored menu, one line per item, submenus indented.
    static void describe(const platform::Menu& menu, std::vector<std::string>& lines,
                         const std::string& indent = "") {
        // Writes the tags in a fixed order: checked, disabled, command. A checked item that is
        // disabled reads "Locked [checked] [disabled]", and expected lists have to follow that
        // order.
        for (const auto& item : menu.items()) {
            if (item->isSeparatorItem()) {
                lines.push_back(indent + "---");
                continue;
            }
            std::string line = indent + item->title();
            if (item->state() == platform::ControlState::on) {
                line += " [checked]";
            }
            if (!item->isEnabled()) {
                line += " [disabled]";
            }
            // An action marks an item that can be chosen. Enabled leaves carry one; disabled items
            // and those that only open a submenu, such as "More", do not.
            if (!item->action().empty()) {
                line += " [command]";
            }
            lines.push_back(line);
            if (item->submenu()) {
                describe(*item->submenu(), lines, indent + "  ");
            }
        }
    }
    std::vector<std::string> shownLines() {
        std::vector<std::string> lines;
        if (auto menu = shownMenu()) {
            describe(*menu, lines);
        }
        return lines;
    }

    std::shared_ptr<ShelfActionMenu> action;
    // Empty while the pick is running and also after it was cancelled. An answer with `presented`
    // false means that no menu was shown, and one with `presented` true but no command that the
    // user dismissed it.
    std::optional<Choice> choice;
    TaskHandle handle;
    Duration walkTime{};
};

TEST_F(ShelfActionMenuTest, MirrorsTheMenuAndAnswersTheChosenCommandsElement) {
    startMenu(sampleMenu());
    choose(std::nullopt, {900, 1000});
    ASSERT_FALSE(choice) << "the menu is up";
    EXPECT_EQ(shownLines(), (std::vector<std::string>{
                                "Open [command]",
                                "Busy [disabled]",
                                "---",
                                "Show Seconds [checked] [command]",
                                "Flash [command]",
                                "More",
                                "  Deep [command]",
                                "  Locked [checked] [disabled]",
                                "Quit [command]",
                            }));
    // Window frames count y upwards, so the top-left corner given to choose() is checked as x and
    // maxY.
    const auto windows = desktop().windowSystem().server().menus().windows();
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows.front()->frame().x, 900) << "its top-left corner at the point";
    EXPECT_EQ(windows.front()->frame().maxY(), 1000);

    user().chooseMenuItem({"More", "Deep"});
    env.runUntilIdle();
    ASSERT_TRUE(choice);
    EXPECT_TRUE(choice->presented);
    ASSERT_TRUE(choice->command);
    EXPECT_EQ(*choice->command, menuItem({"More", "Deep"}));
    // Choosing in the mirror presses nothing in the other application; the caller does that with
    // the answered element. The list below would hold "Tools: Deep" twice if the chooser had
    // pressed it as well.
    EXPECT_EQ(ax().performAction(*choice->command, "AXPress"), AXError::success);
    EXPECT_EQ(world().chosenMenuItems(), std::vector<std::string>{"Tools: Deep"})
        << "the answer is the other application's live element";
}

TEST_F(ShelfActionMenuTest, DismissingTheMenuAnswersPresentedWithoutACommand) {
    startMenu(sampleMenu());
    choose();
    ASSERT_TRUE(shownMenu());
    user().typeKey(*sim::Keyboard::combination("escape"));
    env.runUntilIdle();
    ASSERT_TRUE(choice);
    EXPECT_TRUE(choice->presented);
    EXPECT_FALSE(choice->command);
}

TEST_F(ShelfActionMenuTest, CancellingThePickClosesTheMenu) {
    startMenu(sampleMenu());
    choose();
    ASSERT_TRUE(shownMenu());
    // Cancelling ends the coroutine at its wait, so the assignment to `choice` is never reached,
    // yet the menu on screen still has to be taken down.
    handle.cancel();
    env.runUntilIdle();
    EXPECT_FALSE(shownMenu());
    EXPECT_FALSE(choice) << "a cancelled pick answers nothing";
}

// "More" is itself enabled but leads to a disabled item only, so an item with a submenu does not
// count as something to choose.
TEST_F(ShelfActionMenuTest, AMenuWithoutAnEnabledCommandIsNotShown) {
    startMenu(nlohmann::json::parse(R"([
      { "title": "Busy", "enabled": false },
      "-",
      { "title": "More", "submenu": [ { "title": "Locked", "enabled": false } ] }
    ])"));
    choose();
    ASSERT_TRUE(choice) << "answered without waiting for the user";
    EXPECT_FALSE(choice->presented);
    EXPECT_FALSE(choice->command);
    EXPECT_FALSE(shownMenu());
}

struct LimitCase {
    std::string name;
    nlohmann::json menu;
    double responseDelay;  // seconds every request of "Tools" takes
    bool presented;
};

TEST_F(ShelfActionMenuTest, TheWalkStaysWithinItsDepthBudgetAndTime) {
    // 179 plain items and "More" make 180, which uses up the budget; the single item in the
    // submenu is number 181. The budget is thus shared by the whole tree and not counted per menu.
    auto bigWithSubmenu = flatMenu(179);
    bigWithSubmenu.push_back({{"title", "More"}, {"submenu", flatMenu(1)}});
    // A leaf costs six requests (role, title, enabled, children, actions, mark); the menu two.
    const LimitCase cases[] = {
        {"menus eight levels deep (depths 0 to 7) are mirrored", nestedMenu(8), 0, true},
        {"a ninth level makes the whole menu unavailable", nestedMenu(9), 0, false},
        {"180 items fit the budget", flatMenu(180), 0, true},
        {"181 items do not", flatMenu(181), 0, false},
        {"180 items leave nothing for a submenu", bigWithSubmenu, 0, false},
        {"the second of two slow items starts before the deadline and may end after it",
         flatMenu(2), 0.05, true},
        {"the third slow item would start after the deadline", flatMenu(3), 0.05, false},
        {"requests answered within 0.08 s are waited for", flatMenu(1), 0.07, true},
        {"a request unanswered after 0.08 s makes the menu unavailable", flatMenu(1), 0.09, false},
    };
    // With a delay of 0.05 s the menu takes 2 x 0.05 = 0.1 s and each item 6 x 0.05 = 0.3 s. The
    // second item starts at 0.4 s, within the limit of 0.55 s, and ends at 0.7 s; a third would
    // start there, too late. The delays of 0.07 and 0.09 lie on either side of the 0.08 s allowed
    // for one request.
    for (const LimitCase& c : cases) {
        startMenu(c.menu);
        world().setResponseDelay(toolsPid, c.responseDelay);
        choose();
        if (c.presented) {
            ASSERT_FALSE(choice) << c.name << ": the menu is up";
            EXPECT_TRUE(shownMenu()) << c.name;
            user().typeKey(*sim::Keyboard::combination("escape"));
            env.runUntilIdle();
        }
        ASSERT_TRUE(choice) << c.name;
        EXPECT_EQ(choice->presented, c.presented) << c.name;
        // The deadline is checked before an element is begun and not between its requests. The
        // overrun is therefore at most one item of six requests at the longest delay used here,
        // which gives 0.55 + 0.54 = 1.09 s.
        EXPECT_LE(walkTime, seconds(0.55 + 6 * 0.09)) << c.name << ": at most one element late";
    }
}

// Slows a single element, so a timeout set on the menu alone would miss a late "Quit". The total
// stays below the 0.55 s limit even for "Quit" at 0.07 s, 6 x 0.07 = 0.42 s, so a refusal comes
// from the request's own timeout and not from the deadline.
TEST_F(ShelfActionMenuTest, EveryElementGetsTheShortTimeoutOfItsOwn) {
    struct Case {
        std::string slow;  // "menu", or the title of the one slow item
        double delay;
        bool presented;
    };
    for (const Case& c : {Case{"menu", 0.07, true}, Case{"menu", 0.09, false},
                          Case{"Quit", 0.07, true}, Case{"Quit", 0.09, false}}) {
        startMenu(sampleMenu());
        // Looked up before the delay is set, so that the search itself runs at normal speed.
        const AXElement slow = c.slow == "menu" ? extraMenu() : menuItem({c.slow});
        world().setElementResponseDelay(id(slow), c.delay);
        choose();
        if (c.presented) {
            ASSERT_TRUE(shownMenu()) << c.slow << " " << c.delay;
            user().typeKey(*sim::Keyboard::combination("escape"));
            env.runUntilIdle();
        }
        ASSERT_TRUE(choice) << c.slow << " " << c.delay;
        EXPECT_EQ(choice->presented, c.presented) << c.slow << " " << c.delay;
        EXPECT_LT(walkTime, seconds(0.55)) << c.slow << " " << c.delay;
    }
}

TEST_F(ShelfActionMenuTest, ATooLargeMenuIsRefusedBeforeAnyItemIsRead) {
    startMenu(flatMenu(181));
    world().setResponseDelay(toolsPid, 0.01);
    choose();
    ASSERT_TRUE(choice);
    EXPECT_FALSE(choice->presented);
    // Two requests at 0.01 s each. Reading even one item would add to this, so the count of
    // children has to be compared with the budget first.
    EXPECT_EQ(walkTime, seconds(0.02)) << "the menu's role and children only";
}

// One change to the sample menu's elements, and the menu it leaves (none: refused).
struct FaultCase {
    std::string name;
    std::function<void(ShelfActionMenuTest&)> fault;
    std::optional<std::vector<std::string>> shown;
};

// Changes one thing at a time in the sample menu. Where a wrong or missing answer could make the
// mirror offer something that does not work, no menu is shown; where it can be read as "none", the
// item is still mirrored in a lesser form.
TEST_F(ShelfActionMenuTest, AnythingThatCannotBeMirroredFaithfullyRefusesTheWholeMenu) {
    const auto reportRole = [](ShelfActionMenuTest& t, const AXElement& element, std::string role) {
        t.world().setReportedValue(t.id(element), "AXRole", platform::AXValue(std::move(role)));
    };
    const auto failAttribute = [](ShelfActionMenuTest& t, const AXElement& element,
                                  std::string attribute) {
        t.world().setAttributeError(t.id(element), std::move(attribute), AXError::failure);
    };
    const FaultCase cases[] = {
        {"the menu answers another role",
         [&](ShelfActionMenuTest& t) { reportRole(t, t.extraMenu(), "AXGroup"); }, std::nullopt},
        {"the menu's role cannot be read",
         [&](ShelfActionMenuTest& t) { failAttribute(t, t.extraMenu(), "AXRole"); }, std::nullopt},
        {"the menu's children cannot be read",
         [&](ShelfActionMenuTest& t) { failAttribute(t, t.extraMenu(), "AXChildren"); },
         std::nullopt},
        {"an item answers another role",
         [&](ShelfActionMenuTest& t) { reportRole(t, t.menuItem({"Quit"}), "AXButton"); },
         std::nullopt},
        {"an item's role cannot be read",
         [&](ShelfActionMenuTest& t) { failAttribute(t, t.menuItem({"Quit"}), "AXRole"); },
         std::nullopt},
        {"an enabled item without a title",
         [](ShelfActionMenuTest& t) {
             // The path {""} finds the separator, which has no title. Reported as enabled, it can
             // no longer pass for a separator, and there is no text to show for it.
             t.world().setReportedValue(t.id(t.menuItem({""})), "AXEnabled",
                                        platform::AXValue(true));
         },
         std::nullopt},
        {"an enabled command whose actions cannot be read",
         [](ShelfActionMenuTest& t) {
             t.world().setActionNamesError(t.id(t.menuItem({"Open"})), AXError::failure);
         },
         std::nullopt},
        {"an enabled command that cannot be pressed",
         [](ShelfActionMenuTest& t) {
             // The added element is titled and enabled but is given no actions, so the list of
             // actions can be read and lacks the press.
             t.world().addElement(t.id(t.extraMenu()), "AXMenuItem",
                                  {{"AXTitle", std::string("Inert")}, {"AXEnabled", true}});
         },
         std::nullopt},
        {"an item with two child elements",
         [](ShelfActionMenuTest& t) {
             const auto open = t.id(t.menuItem({"Open"}));
             t.world().addElement(open, "AXMenu");
             t.world().addElement(open, "AXMenu");
         },
         std::nullopt},
        {"a fault in a submenu refuses the menu above it too",
         [&](ShelfActionMenuTest& t) {
             failAttribute(t, t.menuItem({"More", "Deep"}), "AXRole");
         },
         std::nullopt},
        {"a submenu without items",
         [](ShelfActionMenuTest& t) {
             const auto more = t.id(t.menuItem({"More"}));
             // The old submenu is removed before the empty one is added. Otherwise "More" would
             // have two children and be refused for that reason instead.
             t.world().removeElement(t.id(t.children(t.menuItem({"More"})).front()));
             t.world().addElement(more, "AXMenu");
         },
         std::nullopt},
        {"a disabled item that cannot be pressed is still mirrored",
         [](ShelfActionMenuTest& t) {
             t.world().setActionNamesError(t.id(t.menuItem({"Busy"})), AXError::failure);
         },
         std::vector<std::string>{"Open [command]", "Busy [disabled]", "---",
                                  "Show Seconds [checked] [command]", "Flash [command]", "More",
                                  "  Deep [command]", "  Locked [checked] [disabled]",
                                  "Quit [command]"}},
        {"unreadable title, enabled state, children and mark count as none",
         [&](ShelfActionMenuTest& t) {
             // "Busy" is disabled, so without its title it turns into a second "---". "Flash"
             // counts as disabled, "Show Seconds" loses its check, and "Quit" is taken for a leaf
             // and stays a command.
             failAttribute(t, t.menuItem({"Busy"}), "AXTitle");
             failAttribute(t, t.menuItem({"Flash"}), "AXEnabled");
             failAttribute(t, t.menuItem({"Show Seconds"}), "AXMenuItemMarkChar");
             failAttribute(t, t.menuItem({"Quit"}), "AXChildren");
         },
         std::vector<std::string>{"Open [command]", "---", "---", "Show Seconds [command]",
                                  "Flash [disabled]", "More", "  Deep [command]",
                                  "  Locked [checked] [disabled]", "Quit [command]"}},
    };
    for (const FaultCase& c : cases) {
        startMenu(sampleMenu());
        // Fetched before the fault is applied and handed to choose(): some cases change the role
        // of the menu or make it unreadable, and extraMenu() could not find it after that.
        const AXElement menu = extraMenu();
        c.fault(*this);
        choose(menu);
        if (!c.shown) {
            ASSERT_TRUE(choice) << c.name;
            EXPECT_FALSE(choice->presented) << c.name;
            EXPECT_FALSE(shownMenu()) << c.name;
            continue;
        }
        EXPECT_EQ(shownLines(), *c.shown) << c.name;
        user().typeKey(*sim::Keyboard::combination("escape"));
        env.runUntilIdle();
        ASSERT_TRUE(choice) << c.name;
        EXPECT_TRUE(choice->presented) << c.name;
    }
}

TEST_F(ShelfActionMenuTest, GivesUpOnceItsTimeFromCreationIsSpent) {
    startMenu(sampleMenu());
    const AXElement menu = extraMenu();
    world().setResponseDelay(toolsPid, 0.01);
    action = ShelfActionMenu::create({ax(), platform().userInterface, env.loop().clock()});
    // Spends the whole allowance between creation and the call to choose(). A limit counted from
    // the call would still have 0.55 s left and would show the menu.
    env.fastForwardBy(seconds(0.55));
    const TimePoint began = env.loop().now();
    auto run = [](std::shared_ptr<ShelfActionMenu> chooser, AXElement element,
                  std::optional<Choice>& out) -> Task<void> {
        out = co_await chooser->choose(element, {900, 1000});
    };
    handle = env.start(run(action, menu, choice));
    env.runUntilIdle();
    ASSERT_TRUE(choice);
    EXPECT_FALSE(choice->presented);
    // Each request would take 0.01 s of virtual time, so an unchanged clock proves that the
    // deadline was checked before the first one.
    EXPECT_EQ(env.loop().now(), began) << "nothing was read";
}

}  // namespace
}  // namespace quorvane::test
