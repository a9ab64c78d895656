/*
 * Checks what the simulated user's wheel and mouse button do to a window of views, over virtual
 * time. User actions become platform events, the pad logs those that reach it with their time, and
 * the tests compare the order, the times and the positions. A timer that the pad starts on mouse
 * down shows that the loop keeps running between the steps of a drag. The last group asserts that
 * an action the button's state or the place forbids throws and leaves no trace.
 */
#include <gtest/gtest.h>

#include <functional>

#include "sim/ViewsWindowDesktop.h"

namespace quorvane::sim::test {
namespace {

using platform::ApplicationEvent;
using platform::EventType;

using PointerTest = ViewsWindowTest;

// ---------------------------------------------------------------------------------------------
// The scroll wheel

TEST_F(PointerTest, TheWheelScrollsTheListUnderThePointerAndStopsAtItsEnds) {
    showViews();
    user().scroll("Quorvane.list", 40);
    EXPECT_EQ(world().pointer(), user().locate("Quorvane.list")) << "the pointer went there";
    EXPECT_EQ(scrollPosition(), (Point{0, 40})) << "a positive distance shows what is below";
    // No target is named, so the wheel turns where the pointer already is, over the list. From 40
    // the distance would lead to 1040, and the position is held at 300.
    user().scroll(1000);
    EXPECT_EQ(scrollPosition(), (Point{0, 300})) << "stops at the document's end (400 - 100)";
    // From 300 this would lead to -4700, and the position is held at 0.
    user().scroll(-5000);
    EXPECT_EQ(scrollPosition(), (Point{0, 0})) << "and at its top";
    // Over a row, the row's base behaviour scrolls the list around it.
    user().scroll("Quorvane.row.1", 25);
    EXPECT_EQ(scrollPosition(), (Point{0, 25}));
}

TEST_F(PointerTest, AHandlerSeesTheWheelAlsoWhileTheButtonIsDown) {
    showViews();
    user().scroll("Quorvane.pad", 12);
    user().press("Quorvane.pad");
    // With the button down the pad must get this as a scroll, not as a drag, and the release after
    // it must still arrive.
    user().scroll(5);
    user().release();
    EXPECT_EQ(pad->calls(), (std::vector<std::string>{"scroll", "down", "scroll", "up"}));
    const auto scrolls = pad->entriesOf("scroll");
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(scrolls[0].event.type, EventType::scrollWheel);
    // The user's distance counts what comes into view from below, while the event's delta runs the
    // other way: 12 arrives as -12.
    EXPECT_EQ(scrolls[0].event.scrollingDeltaY, -12) << "the platform's sign";
    EXPECT_EQ(scrolls[1].event.scrollingDeltaY, -5);
    EXPECT_EQ(scrolls[0].event.scrollingDeltaX, 0);
    EXPECT_EQ(scrolls[0].event.momentumPhase, platform::MomentumPhase::none);
    EXPECT_EQ(scrolls[0].event.window, window->ref());
    EXPECT_EQ(scrolls[0].event.locationInWindow, (Point{300, 70})) << "the pad's centre";
    EXPECT_EQ(scrollPosition(), (Point{0, 0})) << "the list is not under the pointer";
}

TEST_F(PointerTest, TheWheelOverAnotherApplicationReachesOnlyTheGlobalMonitors) {
    showViews();
    std::vector<ApplicationEvent> local;
    std::vector<ApplicationEvent> global;
    // The local monitor hands the event back unchanged, so it records without altering what is
    // delivered.
    monitors().addLocalMonitor(platform::eventMask::scrollWheel, [&](const ApplicationEvent& e) {
        local.push_back(e);
        return std::optional(e);
    });
    monitors().addGlobalMonitor(platform::eventMask::scrollWheel,
                                [&](const ApplicationEvent& e) { global.push_back(e); });
    user().scroll(Point{150, 350}, 7);  // the Finder's window
    ASSERT_EQ(global.size(), 1u);
    EXPECT_EQ(global[0].scrollingDeltaY, -7);
    // World points count y from the top and screen coordinates from the bottom of the 1117 high
    // display, so y 350 becomes 767.
    EXPECT_EQ(global[0].locationInWindow, (Point{150, 1117 - 350})) << "in screen coordinates";
    EXPECT_TRUE(local.empty());
    // The same wheel over this application's list turns the result round: the local monitor gets
    // one event and the global count stays at one.
    user().scroll("Quorvane.list", 7);
    EXPECT_EQ(local.size(), 1u);
    EXPECT_EQ(global.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Time during a drag

TEST_F(PointerTest, ATimerSetOnTheMouseDownTicksBetweenTheStepsOfADrag) {
    showViews();
    const TimePoint start = env.now();
    user().drag("Quorvane.pad", Point{560, 700}, {6});
    EXPECT_EQ(env.now() - start, 6 * DesktopUser::stepDuration) << "a step every 1/60 s";
    // Passing true keeps the ticks in the list, which calls() otherwise leaves out. A tick and a
    // step fall due at the same moment here, and the tick comes first.
    EXPECT_EQ(pad->calls(true),
              (std::vector<std::string>{"down", "tick", "drag", "tick", "drag", "tick", "drag",
                                        "tick", "drag", "tick", "drag", "tick", "drag", "up"}));
    const auto down = pad->entriesOf("down").front();
    const auto drags = pad->entriesOf("drag");
    ASSERT_EQ(drags.size(), 6u);
    for (std::size_t i = 0; i < drags.size(); ++i) {
        // The first step arrives one step duration after the mouse down, not together with it, so
        // step i is due at i + 1 durations.
        EXPECT_EQ(drags[i].at - down.at, static_cast<int>(i + 1) * DesktopUser::stepDuration)
            << "step " << i + 1;
        EXPECT_EQ(drags[i].event.type, EventType::leftMouseDragged);
        if (i > 0) {
            EXPECT_GT(drags[i].event.timestamp, drags[i - 1].event.timestamp);
            // The drag runs to the right, from the pad's centre at x 300 to 360 in the window, so
            // x must grow from step to step.
            EXPECT_GT(drags[i].event.locationInWindow.x, drags[i - 1].event.locationInWindow.x)
                << "in order along the way";
        }
    }
    const auto up = pad->entriesOf("up").front();
    EXPECT_EQ(up.at, drags.back().at) << "let go where the last step arrived";
    // The window's origin is at (200, 400) in screen coordinates: x is 560 - 200 = 360, and y is
    // 1117 - 700 = 417, less 400, which gives 17.
    EXPECT_EQ(up.event.locationInWindow, (Point{360, 1117 - 700 - 400}));
    // A timer still running would add some 60 ticks in this second.
    env.fastForwardBy(seconds(1));
    EXPECT_EQ(pad->entriesOf("tick").size(), 6u) << "the timer stopped with the mouse up";
}

TEST_F(PointerTest, ADragOverADurationSpreadsItsStepsEvenly) {
    showViews();
    user().drag("Quorvane.pad", Point{560, 700}, {5, seconds(0.5)});
    const auto entries = pad->entries;
    // Six ticks of 1/60 s lie between two steps 0.1 s apart.
    int ticks = 0;
    std::vector<int> ticksBeforeEachDrag;
    for (const auto& entry : entries) {
        if (entry.what == "tick") {
            ++ticks;
        } else if (entry.what == "drag") {
            // The exchange resets the count, so each number covers the time since the previous
            // drag. The sixth tick falls due together with the step and must run before it;
            // otherwise the first number would be 5.
            ticksBeforeEachDrag.push_back(std::exchange(ticks, 0));
        }
    }
    EXPECT_EQ(ticksBeforeEachDrag, (std::vector<int>{6, 6, 6, 6, 6}));
    const auto drags = pad->entriesOf("drag");
    ASSERT_EQ(drags.size(), 5u);
    EXPECT_EQ(drags.back().at - pad->entriesOf("down").front().at, seconds(0.5));
}

TEST_F(PointerTest, TimePassesWhileTheButtonIsHeldAndTheMovesBetweenAreDrags) {
    showViews();
    user().press("Quorvane.pad");
    env.fastForwardBy(seconds(0.25));
    EXPECT_EQ(pad->calls(), (std::vector<std::string>{"down"}));
    // A quarter of a second at 60 ticks a second makes 15, although the user does nothing
    // meanwhile.
    EXPECT_EQ(pad->entriesOf("tick").size(), 15u);
    user().move(Point{470, 620}, {3});
    // Two steps over no time. With the three before they make the five drags expected below, and
    // entries 3 and 4 belong to this move.
    user().move(Point{470, 600}, {2, seconds(0)});
    EXPECT_EQ(world().pointer(), (Point{470, 600}));
    user().release();
    EXPECT_EQ(pad->calls(),
              (std::vector<std::string>{"down", "drag", "drag", "drag", "drag", "drag", "up"}));
    const auto drags = pad->entriesOf("drag");
    EXPECT_EQ(drags[3].at, drags[4].at) << "a move over no time";
    // The release names no place. With the window's origin at (200, 400), x is 470 - 200 = 270 and
    // y is 1117 - 600 - 400 = 117.
    EXPECT_EQ(pad->entriesOf("up").front().event.locationInWindow, (Point{270, 117}))
        << "released where the pointer is";
    EXPECT_EQ(desktop().inputEvents().pressedMouseButtons(), 0u);
    // Without the button, moves are no drags.
    user().move("Quorvane.pad");
    // Still one down, five drags and one up: the last move added nothing to the pad's list.
    EXPECT_EQ(pad->calls().size(), 7u);
    EXPECT_EQ(world().pointer(), user().locate("Quorvane.pad"));
}

// A command-drag of an extra along the menu bar still moves it before 27.0.0, now over time.
TEST_F(PointerTest, ACommandDragStillMovesAnExtraAlongTheMenuBar) {
    showViews("15.3.0");
    const auto order = [this] {
        std::vector<std::string> labels;
        for (const PlacedItem& item : world().statusItems()) {
            labels.push_back(item.label);
        }
        return labels;
    };
    ASSERT_EQ(order(), (std::vector<std::string>{"Pop", "Menu"}));
    // Taken before the drag, because the extra's frame changes once the order does.
    const Rect pop = item("Pop").frame;
    // Two points inside Pop's left edge, so that the dragged extra lands in front of it.
    user().drag("Menu", Point{pop.minX() + 2, pop.midY()}, {}, platform::eventFlags::command);
    env.runUntilIdle();
    EXPECT_EQ(order(), (std::vector<std::string>{"Menu", "Pop"}));
    EXPECT_TRUE(world().popups().empty()) << "the system's drag, not a click";
}

// ---------------------------------------------------------------------------------------------
// What the button's state refuses

struct ButtonCase {
    std::string name;
    // Whether the button is put down on the pad before `act` runs.
    bool pressFirst;
    std::function<void(DesktopUser&)> act;
    std::string message;
    // GoogleTest finds this through the argument's type and prints the case by name instead of as
    // raw bytes.
    friend void PrintTo(const ButtonCase& c, std::ostream* out) { *out << c.name; }
};

class ButtonStateTest : public PointerTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonStateTest, IsRefusedBeforeAnythingHappens) {
    const ButtonCase& c = GetParam();
    showViews();
    if (c.pressFirst) {
        user().press("Quorvane.pad");
    }
    // Recorded after the optional press, so that the press's own event and pointer move are part
    // of the state that must stay the same.
    const auto calls = pad->calls();
    const Point pointer = world().pointer();
    try {
        c.act(user());
        // Records the failure without leaving the test, so the checks for traces below run as
        // well.
        ADD_FAILURE() << "done";
    } catch (const UserActionError& error) {
        // The message is a std::string, so this compares the text and not two pointers.
        EXPECT_EQ(error.what(), c.message);
    }
    EXPECT_EQ(pad->calls(), calls);
    EXPECT_EQ(world().pointer(), pointer);
    // Some cases aim at Done, which must not have been clicked by a refused action.
    EXPECT_EQ(doneClicks, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonStateTest,
    ::testing::Values(ButtonCase{"releaseWithoutPress", false,
                                 [](DesktopUser& user) { user.release(); },
                                 "the mouse button is not down (press first)"},
                      ButtonCase{"pressTwice", true, [](DesktopUser& user) { user.press("Done"); },
                                 "the mouse button is still down (release it first)"},
                      ButtonCase{"clickWhilePressed", true,
                                 [](DesktopUser& user) { user.click("Done"); },
                                 "the mouse button is still down (release it first)"},
                      ButtonCase{"dragWhilePressed", true,
                                 [](DesktopUser& user) {
                                     user.drag("Done", Point{10, 10});
                                 },
                                 "the mouse button is still down (release it first)"},
                      ButtonCase{"moveOffEveryDisplay", true,
                                 [](DesktopUser& user) {
                                     // The button is held here too, but moving with it down is
                                     // allowed, so it is the place that gets refused.
                                     user.move(Point{5000, 10});
                                 },
                                 "(5000,10) is on no display"}),
    [](const ::testing::TestParamInfo<ButtonCase>& tested) { return tested.param.name; });

}  // namespace
}  // namespace quorvane::sim::test
