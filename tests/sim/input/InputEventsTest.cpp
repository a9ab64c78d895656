/*
 * Exercises the simulated input system below the level of windows: posting mouse events, listening
 * to them with taps, and reading the pointer, keys and buttons back. Each test builds its desktop
 * from one JSON scenario whose version decides whether a command-drag moves menu bar extras.
 * Posted events and clicks made through world() change the simulated state at once, while tap
 * callbacks and this application's button actions wait for the loop, so those tests call
 * env.runUntilIdle() before looking.
 */
#include <gtest/gtest.h>

#include "sim/SimTestSupport.h"

namespace quorvane::sim::test {
namespace {

using platform::EventType;
namespace flags = platform::eventFlags;

// Builds the scenario text around the version. The extra text is spliced in between two members of
// the object, so it must end with a comma of its own, as in "pointer": [10, 20], and an empty one
// leaves the JSON valid.
std::string inputDesktopJson(std::string_view version, std::string_view extra = "") {
    return std::string(R"({
      "system": { "version": ")") +
           std::string(version) + R"(", "grantPostEventAccessOnRequest": true },
      "screens": [ { "name": "Main", "frame": [0, 0, 1000, 700] } ],
      )" + std::string(extra) +
           R"(
      "applications": [
        { "pid": 310, "name": "Finder", "frontmost": true, "menus": ["", "Finder"] },
        { "pid": 320, "name": "Tools", "bundleIdentifier": "com.example.tools",
          "extras": [
            { "identifier": "a", "title": "A", "width": 30, "popup": { "width": 100, "height": 100 } },
            { "identifier": "b", "title": "B", "width": 40 },
            { "identifier": "c", "title": "C", "width": 50 },
            { "identifier": "k", "title": "K", "width": 60, "fixed": true }
          ] }
      ]
    })";
}

class InputEventsTest : public DesktopTest {};

// Posts a command-drag the way a mover would: move, press, drag, release.
void postCommandDrag(platform::InputEvents& input, Point from, double toX) {
    auto source = input.createEventSource(platform::EventSourceState::privateState);
    // A failed assertion here leaves only this helper, not the calling test, which then fails on
    // its own checks because nothing was posted.
    ASSERT_TRUE(source);
    // With an interval of zero the posted events do not hold back local input.
    input.setLocalEventsSuppressionInterval(*source, 0);
    auto post = [&](EventType type, Point at, platform::EventFlags eventFlags) {
        auto event = input.createMouseEvent(&*source, type, at, platform::MouseButton::left);
        ASSERT_TRUE(event);
        platform::InputEvents::setFlags(*event, eventFlags);
        platform::InputEvents::setIntegerValueField(*event,
                                                    platform::EventField::mouseEventClickState, 1);
        input.post(platform::EventTapLocation::hid, *event);
    };
    // The pointer is moved without modifiers first, and command is then held from the press to the
    // release. The height stays the same, so the drag runs along the menu bar.
    post(EventType::mouseMoved, from, 0);
    post(EventType::leftMouseDown, from, flags::command);
    post(EventType::leftMouseDragged, {toX, from.y}, flags::command);
    post(EventType::leftMouseUp, {toX, from.y}, flags::command);
}

struct DragCase {
    std::string name;
    std::string version;
    std::string dragged;
    std::string target;
    // Picks the half of the target to drop on: true drops one point inside its right edge, false
    // one point inside its left edge.
    bool afterTarget;
    std::vector<std::string> expected;
};

class CommandDragTest : public DesktopTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(CommandDragTest, MovesTheExtraWhereItIsDroppedOnOlderSystems) {
    const DragCase& c = GetParam();
    start(inputDesktopJson(c.version));
    // Copied before the drag, because a successful drop changes the frames of the extras.
    const Rect target = item(c.target).frame;
    postCommandDrag(desktop().inputEvents(), item(c.dragged).frame.center(),
                    c.afterTarget ? target.maxX() - 1 : target.minX() + 1);
    env.runUntilIdle();
    EXPECT_EQ(shownLabels(), c.expected);
    // The release must be registered even when the drag moved nothing, or the left button would
    // still count as held.
    EXPECT_EQ(desktop().inputEvents().pressedMouseButtons(), 0u);
}

// The bar starts as A, B, C, K. Dropping C on the left edge of A gives C, A, B, K, and dropping A
// on the right edge of B gives B, A, C, K. K is fixed: A dropped at its right edge still ends up
// on its left, and K itself does not move. The newer version leaves the order alone for the same
// drag as the first case.
INSTANTIATE_TEST_SUITE_P(
    Drops, CommandDragTest,
    ::testing::Values(
        DragCase{"beforePeer", "15.3.0", "c", "a", false, {"C", "A", "B", "K"}},
        DragCase{"afterPeer", "15.3.0", "a", "b", true, {"B", "A", "C", "K"}},
        DragCase{"notRightOfFixedItems", "15.3.0", "a", "k", true, {"B", "C", "A", "K"}},
        DragCase{"fixedItemStays", "15.3.0", "k", "a", false, {"A", "B", "C", "K"}},
        DragCase{"ignoredOnNewerSystems", "27.0.0", "c", "a", false, {"A", "B", "C", "K"}}),
    [](const ::testing::TestParamInfo<DragCase>& tested) { return tested.param.name; });

TEST_F(InputEventsTest, PressAndReleaseWithoutDraggingMovesNothing) {
    start(inputDesktopJson("15.3.0"));
    world().mouseDown(item("c").frame.center(), flags::command);
    // The release is at the very point where the first drop case moves C in front of A. Only the
    // dragged event between press and release is absent, so that event is what makes it a move.
    world().mouseUp({item("a").frame.minX() + 1, 12}, flags::command);
    env.runUntilIdle();
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"A", "B", "C", "K"}));
}

struct TappedEvent {
    EventType type;
    Point location;
    platform::EventFlags flags;
    std::uint64_t timestamp;
};

TEST_F(InputEventsTest, ListenOnlyTapSeesTheSessionsLeftClicksOnTheLoop) {
    start(inputDesktopJson("27.0.0"));
    // Declared before the tap whose callback refers to it, so it is destroyed after the tap.
    std::vector<TappedEvent> seen;
    auto tap = desktop().inputEvents().createTap(
        platform::EventTapLocation::session, platform::EventTapPlacement::headInsert,
        platform::EventTapOptions::listenOnly,
        platform::eventMaskBit(EventType::leftMouseDown) |
            platform::eventMaskBit(EventType::leftMouseUp),
        [&](EventType type, const platform::Event& event) {
            seen.push_back({type, event.location, event.flags, event.timestamp});
        });
    ASSERT_TRUE(tap);
    ASSERT_TRUE(tap->attach(env.loop()));
    tap->setEnabled(true);

    env.fastForwardBy(seconds(2));
    // Time is advanced first so that the stamp is not simply zero. The uptime is read before the
    // click and must match exactly, which works because virtual time stands still between the two.
    const auto uptime = desktop().systemInfo().systemUptime();
    world().movePointer({300, 10});
    world().click({300, 10});
    EXPECT_TRUE(seen.empty()) << "delivered on the loop, not inside the click";
    env.runUntilIdle();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].type, EventType::leftMouseDown);
    EXPECT_EQ(seen[1].type, EventType::leftMouseUp);
    EXPECT_EQ(seen[1].location, (Point{300, 10}));
    EXPECT_EQ(seen[0].timestamp, static_cast<std::uint64_t>(uptime.count()));

    seen.clear();
    postCommandDrag(desktop().inputEvents(), {300, 10}, 320);
    env.runUntilIdle();
    // Four events are posted, but the mask lets only the press and the release through; the move
    // and the drag are left out.
    ASSERT_EQ(seen.size(), 2u) << "posted events pass the session tap too";
    EXPECT_EQ(seen[0].flags & flags::modifiers, flags::command);

    seen.clear();
    // One click is made while the tap is off and one after it was invalidated. Enabling it again
    // does not revive an invalidated tap, so neither click may arrive.
    tap->setEnabled(false);
    world().click({300, 10});
    tap->setEnabled(true);
    tap->invalidate();
    tap->setEnabled(true);
    world().click({300, 10});
    env.runUntilIdle();
    EXPECT_TRUE(seen.empty());
}

TEST_F(InputEventsTest, TapDisabledByTheSystemIsToldWhyAndHearsNothingUntilEnabled) {
    start(inputDesktopJson("27.0.0"));
    std::vector<EventType> seen;
    auto tap = desktop().inputEvents().createTap(
        platform::EventTapLocation::session, platform::EventTapPlacement::headInsert,
        platform::EventTapOptions::listenOnly, platform::eventMaskBit(EventType::leftMouseDown),
        [&](EventType type, const platform::Event&) { seen.push_back(type); });
    ASSERT_TRUE(tap && tap->attach(env.loop()));
    tap->setEnabled(true);

    world().disableTaps(EventType::tapDisabledByTimeout);
    world().click({300, 10});
    env.runUntilIdle();
    // The reason arrives although the mask names only left presses, so a callback has to check the
    // type it is given. The click made after the disabling is lost, not kept for later.
    EXPECT_EQ(seen, std::vector<EventType>{EventType::tapDisabledByTimeout});
    EXPECT_FALSE(tap->isEnabled());

    tap->setEnabled(true);
    world().click({300, 10});
    env.runUntilIdle();
    EXPECT_EQ(seen.back(), EventType::leftMouseDown);
}

TEST_F(InputEventsTest, HeldKeysAndButtonsShowInTheSessionState) {
    start(inputDesktopJson("27.0.0", R"("heldModifiers": ["command", "shift"], )"));
    auto& input = desktop().inputEvents();
    // The scenario's held keys belong to the session state, while a private state starts with
    // none.
    EXPECT_EQ(input.flagsState(platform::EventSourceState::combinedSession),
              flags::command | flags::shift);
    EXPECT_EQ(input.flagsState(platform::EventSourceState::privateState), 0u);
    world().holdModifiers(0);
    EXPECT_EQ(input.flagsState(platform::EventSourceState::combinedSession), 0u);

    EXPECT_EQ(input.pressedMouseButtons(), 0u);
    // The value is a bit set in which the lowest bit is the left button, so posting a left press
    // further down gives 1 as well.
    world().holdMouseButtons(1);
    EXPECT_EQ(input.pressedMouseButtons(), 1u);
    world().holdMouseButtons(0);
    auto down = input.createMouseEvent(nullptr, EventType::leftMouseDown, {300, 300},
                                       platform::MouseButton::left);
    input.post(platform::EventTapLocation::hid, *down);
    EXPECT_EQ(input.pressedMouseButtons(), 1u);
    auto up = input.createMouseEvent(nullptr, EventType::leftMouseUp, {300, 300},
                                     platform::MouseButton::left);
    input.post(platform::EventTapLocation::hid, *up);
    EXPECT_EQ(input.pressedMouseButtons(), 0u);
}

TEST_F(InputEventsTest, PostedMovesAndWarpsPlaceThePointer) {
    start(inputDesktopJson("27.0.0", R"("pointer": [10, 20], )"));
    auto& input = desktop().inputEvents();
    // A freshly created event carries the current pointer position, which makes it a way to read
    // the pointer.
    EXPECT_EQ(input.createEvent()->location, (Point{10, 20}));
    auto moved = input.createMouseEvent(nullptr, EventType::mouseMoved, {400, 300},
                                        platform::MouseButton::left);
    input.post(platform::EventTapLocation::hid, *moved);
    EXPECT_EQ(input.createEvent()->location, (Point{400, 300}));
    EXPECT_TRUE(input.warpMouseCursorPosition({5, 6}));
    // The warp is checked in the world itself, so it has moved the simulated pointer and not just
    // the value reported to events.
    EXPECT_EQ(world().pointer(), (Point{5, 6}));
}

TEST_F(InputEventsTest, PostingAccessIsAskedFor) {
    start(inputDesktopJson("27.0.0"));
    auto& input = desktop().inputEvents();
    world().setPostEventAccess(false);
    EXPECT_FALSE(input.preflightPostEventAccess());
    EXPECT_TRUE(input.requestPostEventAccess()) << "this scenario grants it when asked";
    // The preflight before it is not counted: only the request asks the user, and the grant then
    // shows in the next preflight.
    EXPECT_EQ(world().postEventAccessRequestCount(), 1);
    EXPECT_TRUE(input.preflightPostEventAccess());
}

TEST_F(InputEventsTest, SourcesEventsAndTapsThatCannotBeMade) {
    start(inputDesktopJson("27.0.0"));
    auto& input = desktop().inputEvents();
    world().setEventCreationFails(true);
    EXPECT_FALSE(input.createEventSource(platform::EventSourceState::privateState));
    EXPECT_FALSE(input.createEvent());
    EXPECT_FALSE(input.createMouseEvent(nullptr, EventType::mouseMoved, {}, {}));
    // Taps have a failure switch of their own, separate from the one for sources and events.
    world().setTapCreationFails(true);
    EXPECT_FALSE(input.createTap(platform::EventTapLocation::session, {}, {}, 6,
                                 [](EventType, const platform::Event&) {}));
}

TEST_F(InputEventsTest, ClicksOnThisApplicationsButtonsSendItsActionWithTheEvent) {
    start(inputDesktopJson("27.0.0"));
    auto own = desktop().statusBar().statusItem(platform::squareStatusItemLength);
    std::vector<platform::ApplicationEvent> events;
    own->button()->setAction([&](platform::StatusBarButton&) {
        // Throws if no event is current, so a recorded entry also shows that the event was set
        // while the action ran.
        events.push_back(desktop().statusBar().currentEvent().value());
    });
    env.runUntilIdle();
    const Point centre = world().statusItem(world().findItem("Item-0")->id)->frame.center();

    world().click(centre, 0, platform::MouseButton::right);
    env.runUntilIdle();
    EXPECT_TRUE(events.empty()) << "by default only the left mouse up sends the action";

    // This replaces the default choice, so the left release has to be named again along with the
    // right one.
    own->button()->sendActionOn(platform::eventMaskBit(EventType::leftMouseUp) |
                                platform::eventMaskBit(EventType::rightMouseUp));
    world().click(centre);
    world().click(centre, 0, platform::MouseButton::right);
    world().click(centre, flags::control);
    env.runUntilIdle();
    // The three clicks are queued together and handled in one run of the loop, in the order they
    // were made. A control click arrives with its modifier set.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, EventType::leftMouseUp);
    EXPECT_EQ(events[1].type, EventType::rightMouseUp);
    EXPECT_EQ(events[2].modifierFlags & flags::control, flags::control);
    EXPECT_FALSE(desktop().statusBar().currentEvent()) << "only while the action runs";
}

TEST_F(InputEventsTest, ClickOpensAnExtraAndAClickElsewhereClosesIt) {
    start(inputDesktopJson("27.0.0"));
    const Point a = item("a").frame.center();
    world().click(a);
    // No loop run is needed here, since an extra's popup opens and closes inside the click itself.
    // Extra "a" is the one that has a popup in the scenario.
    EXPECT_EQ(world().popups().size(), 1u);
    world().click({300, 300});
    EXPECT_EQ(world().popups().size(), 0u);
    world().click(a);
    world().click(a);
    EXPECT_EQ(world().popups().size(), 0u) << "clicking the open extra closes it";
}

}  // namespace
}  // namespace quorvane::sim::test
