/*
 * Drives a simulated desktop as its user would and checks where each click, key, activation and
 * menu choice ends up. Watchers for events sent to this application and for events sent to others
 * both write into one record, which the routing tests compare with what the windows, delegates and
 * buttons got. Actions made through user() are checked straight after the call, while those made
 * through world() are followed by env.runUntilIdle() before their effects on the application are
 * read. Points given to the user count down from the top of the screen, window frames count up
 * from the bottom, and 1117 minus y converts between them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "base/Task.h"
#include "sim/UserInterfaceDesktop.h"
#include "sim/windows/SimAlert.h"

namespace quorvane::sim::test {
namespace {

using platform::ApplicationEvent;
using platform::EventType;
namespace flags = platform::eventFlags;

constexpr std::uint64_t mouseDown =
    platform::eventMask::leftMouseDown | platform::eventMask::rightMouseDown;
constexpr std::uint64_t keyDown = platform::eventMask::keyDown;

// Every event each kind of monitor saw.
struct Seen {
    std::vector<ApplicationEvent> local;
    std::vector<ApplicationEvent> global;
};

class ApplicationInputTest : public UserInterfaceDesktopTest {
  protected:
    // Registers both kinds of monitor for the same mask, so one call is enough to tell which side
    // an event went to. The local monitor's return value decides the event's fate: handing it back
    // lets it go on, and nullopt stops it there. The global one can only look.
    void watch(std::uint64_t mask) {
        monitors().addLocalMonitor(mask, [this](const ApplicationEvent& event) {
            seen.local.push_back(event);
            return swallow ? std::nullopt : std::optional(event);
        });
        monitors().addGlobalMonitor(
            mask, [this](const ApplicationEvent& event) { seen.global.push_back(event); });
    }

    Seen seen;
    // Read at each event rather than when the monitor is added, so a test can switch it between
    // two clicks.
    bool swallow = false;
};

// ---------------------------------------------------------------------------------------------
// Where a click goes

struct ClickCase {
    // Becomes part of the generated test name, so it must be unique in the suite and hold only
    // letters, digits or underscores.
    std::string name;
    // Where the user clicks, once the panel and this application's status item are shown.
    std::function<Point(DesktopUser&)> where;
    // True when the local monitor should get the click, false when the global one should. The test
    // also requires the other list to stay empty.
    bool local;
};

class ClickRoutingTest : public ApplicationInputTest,
                         public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickRoutingTest, LocalMonitorsSeeThisApplicationsClicksAndGlobalOnesTheOthers) {
    const ClickCase& c = GetParam();
    startDesktop();
    // The panel and the status item must exist before the click, because some cases look up their
    // position by name only then.
    auto panel = showPanel();
    auto own = addStatusItem();
    watch(mouseDown);
    user().click(c.where(user()));
    if (c.local) {
        ASSERT_EQ(seen.local.size(), 1u);
        EXPECT_EQ(seen.local[0].type, EventType::leftMouseDown);
        EXPECT_TRUE(seen.global.empty()) << "a global monitor sees only other applications' events";
    } else {
        ASSERT_EQ(seen.global.size(), 1u);
        EXPECT_EQ(seen.global[0].type, EventType::leftMouseDown);
        EXPECT_FALSE(seen.global[0].window);
        // The position is looked up again after the click, so this relies on the click moving
        // nothing. For the other application's window {400, 500} becomes {400, 617}, as 1117 - 500
        // = 617.
        const Point point = c.where(user());
        EXPECT_EQ(seen.global[0].locationInWindow, (Point{point.x, 1117 - point.y}))
            << "in screen coordinates";
        EXPECT_TRUE(seen.local.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ClickRoutingTest,
    ::testing::Values(
        ClickCase{"panelButton",
                  [](DesktopUser& user) { return user.locate("Quorvane.panel.button"); }, true},
        ClickCase{"ownStatusItem", [](DesktopUser& user) { return user.locate("Own"); }, true},
        ClickCase{"otherApplicationsWindow",
                  [](DesktopUser&) {
                      return Point{400, 500};
                  },
                  false},
        ClickCase{"otherApplicationsExtra", [](DesktopUser& user) { return user.locate("Pop"); },
                  false},
        ClickCase{"applicationMenu",
                  [](DesktopUser&) {
                      return Point{60, 12};
                  },
                  false},
        ClickCase{"blankMenuBar",
                  [](DesktopUser&) {
                      return Point{400, 12};
                  },
                  false},
        ClickCase{"desktop",
                  [](DesktopUser&) {
                      return Point{1000, 1000};
                  },
                  false}),
    [](const ::testing::TestParamInfo<ClickCase>& tested) { return tested.param.name; });

TEST_F(ApplicationInputTest, EscapeGoesToTheKeyPanelUnlessALocalMonitorSwallowsIt) {
    startDesktop();
    auto panel = showPanel();
    watch(keyDown);
    const auto escape = *Keyboard::combination("escape");

    // Showing the panel does not give it the keyboard, so this first key goes past it to another
    // application.
    user().typeKey(escape);
    EXPECT_TRUE(panelDelegate->calls.empty()) << "no window of this application has the keyboard";
    ASSERT_EQ(seen.global.size(), 1u) << "the key went to the frontmost application";
    EXPECT_TRUE(seen.local.empty());

    // The click is what makes the panel key, and from here on the same key arrives at the local
    // monitor instead.
    user().click("Quorvane.panel.button");
    ASSERT_TRUE(panel->isKeyWindow());
    user().typeKey(escape);
    ASSERT_EQ(seen.local.size(), 1u);
    EXPECT_EQ(seen.local[0].keyCode, platform::keyCode::escape);
    EXPECT_EQ(seen.local[0].characters, "\x1b");
    EXPECT_EQ(seen.local[0].window, panel->ref());
    // The last call is compared rather than the whole list, since becoming key was reported to the
    // same delegate before.
    EXPECT_EQ(panelDelegate->calls.back(), "cancel");

    swallow = true;
    panelDelegate->calls.clear();
    user().typeKey(escape);
    // The record is not cleared between keys: the local count grows from 1 to 2, while the global
    // one stays at 1 from the first key.
    EXPECT_EQ(seen.local.size(), 2u);
    EXPECT_TRUE(panelDelegate->calls.empty()) << "swallowed";
    EXPECT_EQ(seen.global.size(), 1u);
}

TEST_F(ApplicationInputTest, AClickOnAnotherApplicationTakesTheKeyboardFromThePanel) {
    startDesktop();
    auto panel = showPanel();
    user().click("Quorvane.panel.button");
    ASSERT_TRUE(panel->isKeyWindow());
    // This click is made first because it must leave the panel key. In the other order the panel
    // would already have lost the keyboard and the check would prove nothing.
    user().click(Point{400, 12});
    EXPECT_TRUE(panel->isKeyWindow()) << "the blank menu bar takes nothing";
    user().click(Point{400, 500});
    EXPECT_FALSE(panel->isKeyWindow());
    EXPECT_EQ(panelDelegate->calls, (std::vector<std::string>{"becameKey", "resignedKey"}));
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(ApplicationInputTest, TheRestOfAPressFollowsItToThisApplicationsWindow) {
    startDesktop();
    auto panel = showPanel();
    watch(mouseDown | platform::eventMaskBit(EventType::leftMouseDragged) |
          platform::eventMask::leftMouseUp);
    // The press starts on the button and ends at {400, 500}. Six events are expected, and with one
    // press in front and one release at the back, four drags lie between them.
    user().drag(user().locate("Quorvane.panel.button"), Point{400, 500}, {4});
    ASSERT_EQ(seen.local.size(), 6u);
    EXPECT_EQ(seen.local.front().type, EventType::leftMouseDown);
    EXPECT_EQ(seen.local.back().type, EventType::leftMouseUp);
    for (const ApplicationEvent& event : seen.local) {
        EXPECT_EQ(event.window, panel->ref());
    }
    const Rect frame = panel->frame();
    // The screen point is flipped to 1117 - 500 = 617 and the frame's origin is then subtracted.
    // The result may be negative or larger than the window, because the release is still measured
    // from the window that took the press.
    EXPECT_EQ(seen.local.back().locationInWindow, (Point{400 - frame.x, 1117 - 500 - frame.y}))
        << "in the window's base coordinates, even outside it";
    EXPECT_TRUE(seen.global.empty());
    EXPECT_EQ(buttonPresses, 0) << "let go outside the button";
}

// ---------------------------------------------------------------------------------------------
// Focus

struct FocusCase {
    std::string name;
    platform::WindowStyleMask style;
    // Chooses between makePanel and makeWindow, and must be true for a panel style because the
    // test casts the window on the strength of it.
    bool panel;
    bool activates;
};

class ClickFocusTest : public ApplicationInputTest,
                       public ::testing::WithParamInterface<FocusCase> {};

TEST_P(ClickFocusTest, AClickMakesTheWindowKeyAndActivatesUnlessItIsANonactivatingPanel) {
    const FocusCase& c = GetParam();
    startDesktop();
    auto window = c.panel ? std::shared_ptr<platform::Window>(ui().makePanel(
                                Rect(300, 300, 300, 200), c.style, platform::BackingStore::buffered,
                                platform::WindowCreation::deferred))
                          : ui().makeWindow(Rect(300, 300, 300, 200), c.style,
                                            platform::BackingStore::buffered,
                                            platform::WindowCreation::deferred);
    // The floating level puts the window above normal ones, so the click below lands on it and not
    // on another application's window.
    window->setLevel(platform::windowLevel::floating);
    if (c.panel) {
        // The cast cannot give null here, as this branch is taken only for windows built by
        // makePanel. The panel is allowed to become key so that both cases can expect it.
        std::dynamic_pointer_cast<platform::Panel>(window)->setCanBecomeKeyWindow(true);
    }
    window->orderFront();
    env.runUntilIdle();
    // Ordering a window front must not make it key, otherwise the check after the click would hold
    // without the click.
    ASSERT_FALSE(window->isKeyWindow());

    // The window spans 300 to 600 across and 300 to 500 up, so its centre is {450, 400} from the
    // bottom, which is y = 717 from the top.
    user().click(Point{450, 1117 - 400});
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(application().isActive(), c.activates);
    // Compares two truth values, so the nonactivating case also fails if this application does
    // become frontmost.
    EXPECT_EQ(world().lock().applications().frontmostPid() == ownPid, c.activates);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ClickFocusTest,
    ::testing::Values(FocusCase{"nonactivatingPanel", platform::windowStyle::nonactivatingPanel,
                                true, false},
                      FocusCase{"titledWindow", platform::windowStyle::titled, false, true}),
    [](const ::testing::TestParamInfo<FocusCase>& tested) { return tested.param.name; });

// Records the calls in order, so that a missing, repeated or swapped notification shows up in one
// comparison.
class ActivationCalls final : public platform::ApplicationDelegate {
  public:
    void applicationDidBecomeActive() override { calls.push_back("active"); }
    void applicationDidResignActive() override { calls.push_back("inactive"); }
    std::vector<std::string> calls;
};

TEST_F(ApplicationInputTest, ActivationReachesTheApplicationAndItsDelegate) {
    startDesktop();
    auto delegate = std::make_shared<ActivationCalls>();
    application().setDelegate(delegate);
    EXPECT_FALSE(application().isActive());
    application().activateIgnoringOtherApps(true);
    env.runUntilIdle();
    EXPECT_TRUE(application().isActive());
    EXPECT_EQ(world().lock().applications().frontmostPid(), ownPid);
    // Bringing another application to the front is what deactivates this one; nothing here asks it
    // to resign.
    world().activateApplication(310);
    env.runUntilIdle();
    EXPECT_FALSE(application().isActive());
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"active", "inactive"}));
}

// ---------------------------------------------------------------------------------------------
// This application's status item buttons

struct ButtonCase {
    std::string name;
    // Handed to startDesktop as the system version, because the same command click has a different
    // outcome on older systems.
    std::string version;
    platform::MouseButton button;
    platform::EventFlags flags;
    // None: the button's action does not run.
    std::optional<EventType> type;
};

class StatusItemClickTest : public ApplicationInputTest,
                            public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(StatusItemClickTest, TheActionRunsWithTheClickAsTheCurrentEvent) {
    const ButtonCase& c = GetParam();
    startDesktop(c.version);
    auto own = addStatusItem();
    // Each run of the action adds two entries, one from the application and one from the status
    // bar. A size of 2 therefore means that it ran exactly once and that both were asked.
    std::vector<std::optional<ApplicationEvent>> current;
    own->button()->setAction([&](platform::StatusBarButton&) {
        current.push_back(application().currentEvent());
        current.push_back(desktop().statusBar().currentEvent());
    });
    const Point centre = user().locate("Own");
    world().click(centre, c.flags, c.button);
    env.runUntilIdle();
    if (!c.type) {
        // An empty record is the whole expectation for this case, and returning here keeps the
        // checks below from reading a type that is not set.
        EXPECT_TRUE(current.empty());
        return;
    }
    ASSERT_EQ(current.size(), 2u);
    for (const auto& event : current) {
        ASSERT_TRUE(event);
        EXPECT_EQ(event->type, *c.type);
        // The mask drops bits that are not modifier keys, so a case with no flags expects exactly
        // 0.
        EXPECT_EQ(event->modifierFlags & flags::modifiers, c.flags);
    }
    EXPECT_FALSE(application().currentEvent()) << "only while it is handled";
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, StatusItemClickTest,
    ::testing::Values(
        ButtonCase{"left", "27.0.0", platform::MouseButton::left, 0, EventType::leftMouseUp},
        ButtonCase{"right", "27.0.0", platform::MouseButton::right, 0, EventType::rightMouseUp},
        ButtonCase{"controlLeft", "27.0.0", platform::MouseButton::left, flags::control,
                   EventType::leftMouseUp},
        ButtonCase{"commandLeft", "27.0.0", platform::MouseButton::left, flags::command,
                   EventType::leftMouseUp},
        // Before 27.0.0 a command press on a status item is the system's drag.
        ButtonCase{"commandLeftOnOlderSystems", "15.3.0", platform::MouseButton::left,
                   flags::command, std::nullopt}),
    [](const ::testing::TestParamInfo<ButtonCase>& tested) { return tested.param.name; });

TEST_F(ApplicationInputTest, ALocalMonitorCanSwallowAStatusItemClick) {
    startDesktop();
    auto own = addStatusItem();
    int actions = 0;
    own->button()->setAction([&](platform::StatusBarButton&) { ++actions; });
    // Watching the release is enough, since that is the event which runs a left click's action.
    // Swallowing it leaves the button with a press and no action.
    watch(platform::eventMask::leftMouseUp);
    swallow = true;
    user().click("Own");
    EXPECT_EQ(seen.local.size(), 1u);
    EXPECT_EQ(actions, 0);
    swallow = false;
    user().click("Own");
    EXPECT_EQ(actions, 1);
}

// ---------------------------------------------------------------------------------------------
// Menus and alerts

TEST_F(ApplicationInputTest, APressAwayFromThisApplicationsMenuOnlyClosesIt) {
    startDesktop();
    watch(mouseDown);
    auto menu = ui().makeMenu("Status");
    menu->addItem(ui().makeMenuItem("Edit Layout…", "edit", ""));
    std::optional<bool> chosen;
    // The coroutine captures nothing and takes the menu by value, so its frame holds its own share
    // of the menu while it is suspended. The result is a reference, so the caller's variable has
    // to outlive the task.
    auto task = [](std::shared_ptr<platform::Menu> shown,
                   std::optional<bool>& result) -> Task<void> {
        result = co_await shown->popUp(nullptr, {1000, 600});
    };
    auto handle = env.start(task(menu, chosen));
    env.runUntilIdle();
    // Without a tracked menu the next click would simply open the extra, so the test stops here if
    // the menu is not up.
    ASSERT_TRUE(server().menus().isTracking());

    user().click(user().locate("Pop"));
    // An empty optional does not equal false, so this shows both that popUp has finished and that
    // nothing was chosen.
    EXPECT_EQ(chosen, false);
    EXPECT_TRUE(world().popups().empty()) << "the extra under the click got nothing";
    EXPECT_TRUE(seen.global.empty());
    EXPECT_TRUE(seen.local.empty()) << "menu tracking takes it before any monitor";
}

TEST_F(ApplicationInputTest, TheUserChoosesFromAnExtrasMenuThroughItsRows) {
    startDesktop();
    user().click("Menu");
    ASSERT_EQ(world().popups().size(), 1u);
    // Both refused choices come while the menu is open, and the count after them shows that a
    // throw neither closes it nor records a choice.
    EXPECT_THROW(user().chooseMenuItem({"Busy"}), UserActionError);
    EXPECT_THROW(user().chooseMenuItem({"More", "Shallow"}), UserActionError);
    EXPECT_EQ(world().popups().size(), 1u) << "a wrong choice changes nothing";
    user().chooseMenuItem({"Open"});
    EXPECT_TRUE(world().popups().empty());
    user().click("Menu");
    user().chooseMenuItem({"More", "Deep"});
    // A path names one row per level, but the record keeps the extra's application and the last
    // row only: {"More", "Deep"} is listed as "Tools: Deep". Choices add up over the whole test.
    EXPECT_EQ(world().chosenMenuItems(), (std::vector<std::string>{"Tools: Open", "Tools: Deep"}));
}

TEST_F(ApplicationInputTest, TheUserAnswersAModalAlertWhileVirtualTimeRuns) {
    startDesktop();
    auto alert = ui().makeAlert();
    alert->setMessageText("Quit Quorvane?");
    alert->addButton("Quit");
    alert->addButton("Cancel");
    std::optional<platform::AlertResponse> response;
    auto task = [](std::shared_ptr<platform::Alert> shown,
                   std::optional<platform::AlertResponse>& result) -> Task<void> {
        result = co_await shown->runModal();
    };
    auto handle = env.start(task(alert, response));
    bool timerRan = false;
    // The timer is due at 5 seconds and the clock moves by 10, so it must fire while the alert is
    // still unanswered.
    env.loop().postDelayed(seconds(5), [&] { timerRan = true; });
    env.fastForwardBy(seconds(10));
    EXPECT_TRUE(timerRan) << "the alert does not stop the clock";
    ASSERT_FALSE(response);

    EXPECT_THROW(user().answerAlert("Later"), UserActionError);
    EXPECT_FALSE(response);
    user().answerAlert("Cancel");
    // Buttons are numbered in the order they were added, so "Cancel" is the second. The response
    // was empty until now, which ties it to this answer.
    EXPECT_EQ(response, platform::AlertResponse::secondButton);
    EXPECT_THROW(user().answerAlert("Quit"), UserActionError) << "it is gone";
}

// ---------------------------------------------------------------------------------------------
// One window list

TEST_F(ApplicationInputTest, EveryApplicationsWindowsShareOneListByLevelThenRecency) {
    startDesktop();
    auto panel = showPanel();
    auto window =
        ui().makeWindow(Rect(150, 500, 300, 200), platform::windowStyle::titled,
                        platform::BackingStore::buffered, platform::WindowCreation::deferred);
    window->orderFront();
    // Added after the titled window and at normal level, so it should be listed in front of that
    // window but behind the panel.
    const std::uint32_t later =
        world().addWindow(310, platform::windowLevel::normal, Rect(50, 50, 100, 100), "Later");
    env.runUntilIdle();

    std::vector<std::uint64_t> order;
    for (const WindowEntry& entry : world().windowList().onScreen()) {
        order.push_back(entry.number);
    }
    // Front to back: the panel leads although it was shown first, because its level is higher. The
    // other three follow by recency, the newest first.
    EXPECT_EQ(order,
              (std::vector<std::uint64_t>{panel->ref().id, later, window->ref().id, documents}));

    const auto listed = desktop().workspace().windowList(platform::windowListOption::onScreenOnly);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->front().number, panel->ref().id);
    EXPECT_EQ(listed->front().ownerProcessIdentifier, ownPid);
    // The hit test has to agree with the list, so the frontmost window at the button's position
    // must be the panel again.
    const HitTarget hit = world().hitTest(user().locate("Quorvane.panel.button"));
    EXPECT_EQ(hit.kind, HitTarget::Kind::window);
    EXPECT_EQ(hit.window, panel->ref().id);
    // "Later" covers 50 to 150 across, so at x = 200 it is out of the way although it stands in
    // front of this window.
    EXPECT_EQ(world().hitTest({200, 400}).window, window->ref().id)
        << "this application's window, ordered front after the Finder's";
}

}  // namespace
}  // namespace quorvane::sim::test
