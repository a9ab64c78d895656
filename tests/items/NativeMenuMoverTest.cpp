/*
 * Tests moving a menu bar item by a simulated command-drag, and the check that tells whether an
 * item already sits beside its peer. The flow tests build a desktop from a JSON scenario, put a
 * recorder between the items facade and the simulated input services, and run the move as a task
 * on virtual time. They then compare posted events, pointer, resulting bar and error. Hooks that
 * run after a post or when anchors are requested let the desktop change at a chosen step of a
 * move. Item ids are read when the move task is built, so build it before changing the desktop.
 */
#include "items/NativeMenuMover.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/TaskEnvironment.h"
#include "items/MenuBarDesktopFixture.h"
#include "items/NativeMenuError.h"
#include "items/NativeMenuItems.h"
#include "sim/Desktop.h"
#include "support/ItemLookup.h"

namespace quorvane {
namespace {

using platform::EventFlags;
using platform::EventType;
using Section = NativeMenuSection;
using ErrorCase = NativeMenuError::Case;
using PeerSide = NativeMenuItems::PeerSide;
using ClickRelease = NativeMenuItems::ClickRelease;
using test::itemTitled;

// ---------------------------------------------------------------------------------------------
// Whether a snapshot already shows an item beside its peer.

NativeMenuItem placed(std::string id, Rect frame, Section section = Section::hidden) {
    // Fills in what the placement cases vary; the other fields keep their defaults.
    NativeMenuItem item;
    item.id = std::move(id);
    item.frame = frame;
    item.section = section;
    return item;
}

// Works on hand-made snapshots, without a desktop. The peer covers 500 to 530, so a 30-point item
// at 470 touches its left edge and one at 530 its right edge.
TEST(NativeMenuMoverTest, IsImmediatelyPlaced) {
    const NativeMenuItem peer = placed("peer", Rect(500, 0, 30, 24));
    struct Case {
        const char* name;
        std::vector<NativeMenuItem> others;  // besides the peer
        PeerSide side;
        // Passed as the snapshot's second field. It says that some items may not have been read,
        // so a gap beside the peer cannot be taken for empty.
        bool incomplete;
        bool expected;
    };
    // The limits in numbers: an item at 472 ends at 502 and overlaps the peer by 2, which still
    // counts; at 473 it ends at 503 and does not. Tops 9 apart are one row, 10 apart are two. At
    // 440 the item ends at 470, leaving 30 points open: accepted in a complete reading, refused in
    // an incomplete one, where an unread item could stand there. At 468 the gap is 2 and within
    // tolerance.
    const Case cases[] = {
        {"just left, asked before",
         {placed("item", Rect(470, 0, 30, 24))},
         PeerSide::before,
         false,
         true},
        {"just right, asked after",
         {placed("item", Rect(530, 0, 30, 24))},
         PeerSide::after,
         false,
         true},
        {"just right, asked before",
         {placed("item", Rect(530, 0, 30, 24))},
         PeerSide::before,
         false,
         false},
        {"just left, asked after",
         {placed("item", Rect(470, 0, 30, 24))},
         PeerSide::after,
         false,
         false},
        {"another item between",
         {placed("item", Rect(440, 0, 30, 24)), placed("other", Rect(470, 0, 30, 24))},
         PeerSide::before,
         false,
         false},
        {"an item of another section between does not count",
         {placed("item", Rect(440, 0, 30, 24)),
          placed("other", Rect(470, 0, 30, 24), Section::visible)},
         PeerSide::before,
         false,
         true},
        {"overlapping by 2", {placed("item", Rect(472, 0, 30, 24))}, PeerSide::before, false, true},
        {"overlapping by 3",
         {placed("item", Rect(473, 0, 30, 24))},
         PeerSide::before,
         false,
         false},
        {"rows 9 apart", {placed("item", Rect(470, 9, 30, 24))}, PeerSide::before, false, true},
        {"rows 10 apart", {placed("item", Rect(470, 10, 30, 24))}, PeerSide::before, false, false},
        {"a gap in a complete reading",
         {placed("item", Rect(440, 0, 30, 24))},
         PeerSide::before,
         false,
         true},
        {"a gap in an incomplete reading",
         {placed("item", Rect(440, 0, 30, 24))},
         PeerSide::before,
         true,
         false},
        {"a 2-point gap in an incomplete reading",
         {placed("item", Rect(468, 0, 30, 24))},
         PeerSide::before,
         true,
         true},
        {"touching in an incomplete reading",
         {placed("item", Rect(470, 0, 30, 24))},
         PeerSide::before,
         true,
         true},
        {"other rows in an incomplete reading",
         {placed("item", Rect(470, 10, 30, 24))},
         PeerSide::before,
         true,
         false},
        {"item in another section",
         {placed("item", Rect(470, 0, 30, 24), Section::visible)},
         PeerSide::before,
         false,
         false},
        {"item missing", {placed("other", Rect(470, 0, 30, 24))}, PeerSide::before, false, false},
    };
    for (const auto& c : cases) {
        // The peer first: the row is ordered by position, not by reading order.
        NativeMenuSnapshot snapshot{{peer}, c.incomplete};
        snapshot.items.insert(snapshot.items.end(), c.others.begin(), c.others.end());
        // The target section is hidden for every row, so the row with a visible item must be
        // refused although that item touches the peer.
        EXPECT_EQ(
            NativeMenuMover::isImmediatelyPlaced("item", "peer", c.side, Section::hidden, snapshot),
            c.expected)
            << c.name;
    }
    // A peer that is not in the snapshot gives false, even with the item exactly where it would
    // have to be.
    NativeMenuSnapshot withoutPeer{{placed("item", Rect(470, 0, 30, 24))}, false};
    EXPECT_FALSE(NativeMenuMover::isImmediatelyPlaced("item", "peer", PeerSide::before,
                                                      Section::hidden, withoutPeer));
}

// ---------------------------------------------------------------------------------------------
// Moves on the simulated desktop.

constexpr Point userPointer{500, 400};

// One 1000-point display on a system before 27.0.0. From the right edge: the clock (fixed) 940,
// D 910, Toggle 882, C 832, Boundary 812, B 772, A 752. So A and B are hidden, C is between,
// D and the clock are visible. From 27.0.0 on the same order comes from the position table.
std::string barScenario(std::string_view version = "15.3.0") {
    // Left to right as the bar shows them. Boundary and Toggle end in the autosave names given in
    // MenuBarDesktopTest::start; the other keys join a bundle identifier and an extra's
    // identifier.
    const std::string keys[] = {"status:com.example.tools::a",
                                "status:com.example.tools::b",
                                "status:com.quorvane.Quorvane::Boundary",
                                "status:com.example.tools::c",
                                "status:com.quorvane.Quorvane::Toggle",
                                "status:com.example.tools::d",
                                "status:com.apple.controlcenter::com.apple.menuextra.clock"};
    // Systems that order by weights take an object of keys and weights, the others a plain list;
    // apart from the version, the rest of the scenario is the same.
    const bool weighted =
        sim::Scenario::ordersByWeights(*platform::OperatingSystemVersion::parse(version));
    std::string order = weighted ? R"("positions": {)" : R"("order": [)";
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        // With seven keys the weights run from 7 for A down to 1 for the clock, the descending
        // order that inWeightOrder expects as its input. For the plain list the key alone is
        // written.
        order += (i ? ", \"" : "\"") + keys[i] + "\"" +
                 (weighted ? ": " + std::to_string(std::size(keys) - i) : "");
    }
    order += weighted ? "}" : "]";
    // A is 20 wide, B 40, C 50 and D 30; with Boundary 20, Toggle 28 and the clock 60 that makes
    // 248 points, so A starts at 1000 - 248 = 752.
    return std::string(R"({
      "system": { "version": ")") +
           std::string(version) + R"(" },
      "screens": [ { "name": "Main", "frame": [0, 0, 1000, 700] } ],
      "pointer": [500, 400],
      "applications": [
        { "pid": 310, "name": "Finder", "bundleIdentifier": "com.apple.finder", "frontmost": true,
          "menus": ["", "Finder"] },
        { "pid": 320, "name": "Tools", "bundleIdentifier": "com.example.tools",
          "extras": [
            { "identifier": "a", "title": "A", "width": 20 },
            { "identifier": "b", "title": "B", "width": 40 },
            { "identifier": "c", "title": "C", "width": 50 },
            { "identifier": "d", "title": "D", "width": 30 }
          ] },
        { "pid": 330, "name": "Control Center", "bundleIdentifier": "com.apple.controlcenter",
          "extras": [ { "identifier": "com.apple.menuextra.clock", "title": "9:41", "width": 60,
                        "fixed": true } ] }
      ],
      )" + order +
           R"(
    })";
}

// The same bar with a second display right of the first.
std::string twoDisplayBarScenario() {
    std::string scenario = barScenario();
    // Must match the text in barScenario character for character. If it did not, find would give
    // npos and replace would throw std::out_of_range, so a mismatch cannot go unnoticed.
    const std::string one = R"([ { "name": "Main", "frame": [0, 0, 1000, 700] } ])";
    const std::string two = R"([ { "name": "Main", "frame": [0, 0, 1000, 700] },
                                 { "name": "Side", "frame": [1000, 0, 1000, 700] } ])";
    scenario.replace(scenario.find(one), one.size(), two);
    return scenario;
}

// A 300-point display whose frontmost application shows only the Apple menu (0–36), and a bar
// from Boundary 50–70 over C 70–220 and D 220–272 to Toggle 272–300: the item's half width
// reaches past either edge.
std::string edgeScenario() {
    // The widths add up to 20 + 150 + 52 + 28 = 250, so the bar starts at 50 on the 300-point
    // display. Half of C is 75, more than the 50 points left of Boundary; half of D is 26, and
    // there is no room at all right of Toggle.
    return R"({
      "system": { "version": "15.3.0" },
      "screens": [ { "name": "Small", "frame": [0, 0, 300, 700] } ],
      "pointer": [100, 400],
      "applications": [
        { "pid": 320, "name": "Tools", "bundleIdentifier": "com.example.tools", "frontmost": true,
          "menus": [""],
          "extras": [
            { "identifier": "c", "title": "C", "width": 150 },
            { "identifier": "d", "title": "D", "width": 52 }
          ] }
      ],
      "order": [ "status:com.quorvane.Quorvane::Boundary", "status:com.example.tools::c",
                 "status:com.example.tools::d", "status:com.quorvane.Quorvane::Toggle" ]
    })";
}

// The input services as the application sees them, recording what it posts and where it warps
// the pointer. After each post the bar is laid out at once, so that what a drag changed is there
// for the very next reading.
class RecordingInputEvents final : public platform::InputEvents {
  public:
    // One entry for a posted event or a warp, kept in one list so that their order relative to
    // each other can be checked. A warp fills in just its flag and the location.
    struct Action {
        bool warp = false;
        EventType type = EventType::null;
        Point location;
        EventFlags flags = 0;
        std::int64_t clickState = 0;
        // Lets a test compare the sources of a drag's events. It may be absent, so check that it
        // is set before comparing.
        std::optional<std::uint64_t> source;
    };

    // Both references are kept, so the desktop has to outlive the recorder's use.
    RecordingInputEvents(platform::InputEvents& inner, sim::World& world)
        : inner_(inner), world_(world) {}

    // Grows for the life of the recorder. NativeMenuMoverFlowTest::start makes a new recorder, so
    // each scenario begins with an empty list.
    std::vector<Action> actions;
    // Called after each post, with the posted event.
    std::function<void(const platform::Event&)> afterPost;

    bool preflightPostEventAccess() override { return inner_.preflightPostEventAccess(); }
    bool requestPostEventAccess() override { return inner_.requestPostEventAccess(); }
    std::optional<platform::EventSource> createEventSource(
        platform::EventSourceState state) override {
        return inner_.createEventSource(state);
    }
    void setLocalEventsSuppressionInterval(platform::EventSource& source, double seconds) override {
        inner_.setLocalEventsSuppressionInterval(source, seconds);
    }
    EventFlags flagsState(platform::EventSourceState state) override {
        return inner_.flagsState(state);
    }
    std::uint32_t pressedMouseButtons() override { return inner_.pressedMouseButtons(); }
    std::optional<platform::Event> createEvent() override { return inner_.createEvent(); }
    std::optional<platform::Event> createMouseEvent(const platform::EventSource* source,
                                                    EventType type, Point location,
                                                    platform::MouseButton button) override {
        return inner_.createMouseEvent(source, type, location, button);
    }
    void post(platform::EventTapLocation location, const platform::Event& event) override {
        // Noted before it is passed on, so the entry is there when afterPost runs. The hook comes
        // last, after the event was posted and the bar laid out; a change it makes therefore meets
        // the mover's next step, not this event.
        actions.push_back(
            {false, event.type, event.location, event.flags, event.clickState, event.source});
        inner_.post(location, event);
        world_.layoutIfNeeded();
        if (afterPost) {
            afterPost(event);
        }
    }
    bool warpMouseCursorPosition(Point location) override {
        // Noted whether or not the warp succeeds. afterPost is not called for it.
        actions.push_back({true, EventType::null, location, 0, 0, std::nullopt});
        return inner_.warpMouseCursorPosition(location);
    }
    std::shared_ptr<platform::EventTap> createTap(platform::EventTapLocation location,
                                                  platform::EventTapPlacement placement,
                                                  platform::EventTapOptions options,
                                                  std::uint64_t eventMask,
                                                  platform::EventTap::Callback callback) override {
        return inner_.createTap(location, placement, options, eventMask, std::move(callback));
    }

  private:
    platform::InputEvents& inner_;
    sim::World& world_;
};

// What came of a move. Once finished is set, one of snapshot, error or cancelled tells how it
// ended.
struct Outcome {
    bool finished = false;
    std::optional<NativeMenuSnapshot> snapshot;
    std::optional<ErrorCase> error;
    bool cancelled = false;
};

// Writes through the pointer as it runs, so the Outcome must live until the task has ended or been
// dropped.
Task<void> captureMove(Task<NativeMenuSnapshot> task, Outcome* outcome) {
    try {
        outcome->snapshot = co_await std::move(task);
    } catch (const NativeMenuError& error) {
        outcome->error = error.which();
    } catch (const CancellationError&) {
        outcome->cancelled = true;
    }
    // Set last, so whoever waits for it finds the other fields filled in. An exception of another
    // type leaves before this line and finished stays false.
    outcome->finished = true;
}

// Moves on the bar of MenuBarDesktopTest, with the input services recorded.
class NativeMenuMoverFlowTest : public test::MenuBarDesktopTest {
  public:
    ~NativeMenuMoverFlowTest() override {
        // Before the recorder the items use goes.
        handle_ = {};
        // items_ belongs to the base class and would otherwise outlive input_, because the members
        // of a derived class are destroyed before those of its base.
        items_.reset();
    }

    // Hides the base version and calls it first. The toggle and boundary made there stay in use,
    // since they belong to the same desktop; the platform and the items facade on top of it are
    // replaced.
    void start(const std::string& json) {
        MenuBarDesktopTest::start(json);
        // The same desktop, seen through the recorder.
        items_.reset();
        input_ = std::make_unique<RecordingInputEvents>(desktop_->inputEvents(), world());
        // A copy of the set of services, from which all but the input events are taken over. The
        // new set is filled by position, so the recorder must stay second, where the input events
        // go.
        const platform::Platform base = *platform_;
        platform_ = std::make_unique<platform::Platform>(
            platform::Platform{base.accessibility, *input_,
                               base.workspace,     base.screens,
                               base.statusBar,     base.systemInfo,
                               base.graphics,      base.preferences,
                               base.userDefaults,  base.bookmarks,
                               base.files,         base.openPanel,
                               base.application,   base.userInterface,
                               base.eventMonitors, base.processes,
                               base.bundles,       base.launcher,
                               base.loginItems,    base.updater});
        // Made when platform_ already holds the recorder; a facade built on the earlier platform
        // would post past it.
        items_ = std::make_unique<NativeMenuItems>(env.loop(), *platform_);
        // Ids cached from an earlier scenario must not be used on this one, and a case's anchor
        // hook and call count must not carry over into the next.
        last_.reset();
        bendAnchors = {};
        anchorCalls = 0;
    }

    // For the cases' set-up actions.
    using MenuBarDesktopTest::anchors;
    using MenuBarDesktopTest::boundary_;
    using MenuBarDesktopTest::toggle_;
    using MenuBarDesktopTest::world;

    // Reads the bar once per scenario and answers from that reading afterwards, so an id can still
    // be had after the item has gone. The first call drives the event loop to do the reading, so
    // it belongs before the move is started.
    std::string id(std::string_view title) {
        if (!last_) {
            last_ = read();
        }
        return test::idOfTitle(last_->items, title);
    }

    // Looks up the ids at once, when it is called, not when the task runs. The tests therefore
    // call it before they change access or the bar, which the reading depends on.
    Task<NativeMenuSnapshot> moveTask(std::string_view title, Section to,
                                      std::optional<std::string_view> peer = std::nullopt,
                                      PeerSide side = PeerSide::after,
                                      ClickRelease clickRelease = ClickRelease::noWait) {
        std::optional<std::string> peerId;
        if (peer) {
            peerId = id(*peer);
        }
        // Each request for anchors measures the status items' windows anew, so a boundary or
        // toggle that shifts during the move shows in the next answer.
        return items_->move(id(title), to, peerId, side, {}, clickRelease,
                            [this]() -> std::optional<NativeMenuAnchors> {
                                auto fresh = anchors();
                                if (bendAnchors) {
                                    // The count goes up while a hook is set and stays at 0
                                    // otherwise; the first request passes 1.
                                    bendAnchors(fresh, ++anchorCalls);
                                }
                                return fresh;
                            });
    }

    // Changes the anchors the move is given on its nth request for them (from 1).
    std::function<void(NativeMenuAnchors&, int)> bendAnchors;
    int anchorCalls = 0;

    // Runs a move to its end on virtual time. The task writes into the local outcome, hence the
    // wait before it is returned.
    Outcome runMove(Task<NativeMenuSnapshot> task) {
        Outcome outcome;
        // Kept in the member so that the destructor can drop a task that is still there before the
        // facade it uses goes.
        handle_ = env.start(captureMove(std::move(task), &outcome));
        EXPECT_TRUE(env.runUntil([&] { return outcome.finished; }));
        EXPECT_FALSE(handle_.failure());
        handle_ = {};
        EXPECT_FALSE(items_->moving()) << "every way out clears the flag";
        return outcome;
    }

    // Labels of the shown status items, left to right (this application's by autosave name).
    std::vector<std::string> bar() {
        std::vector<std::string> labels;
        // Keeps the order in which the world lists the items and skips those that are not on
        // screen.
        for (const auto& status : world().statusItems()) {
            if (status.onScreen) {
                labels.push_back(status.label);
            }
        }
        return labels;
    }

    std::vector<RecordingInputEvents::Action> posted(EventType type) {
        std::vector<RecordingInputEvents::Action> found;
        for (const auto& action : input_->actions) {
            // Warps are stored with the null type, so their flag is what keeps them out of a
            // search for that type.
            if (!action.warp && action.type == type) {
                found.push_back(action);
            }
        }
        return found;
    }

    void expectPointerUntouched() {
        // An empty list covers events and warps alike. Pointer and buttons are read from the
        // simulated system as well, so a change made by another route would show too.
        EXPECT_TRUE(input_->actions.empty()) << "nothing posted, no warp";
        EXPECT_EQ(world().pointer(), userPointer);
        EXPECT_EQ(platform_->inputEvents.pressedMouseButtons(), 0u);
    }

    // The pointer is back where the user left it and no button is held.
    void expectPointerRestored(Point home = userPointer) {
        // Guards the lookups below: with fewer than two entries, size() - 2 would wrap round to a
        // huge index.
        ASSERT_GE(input_->actions.size(), 2u);
        // A move ends with a warp to the old place and then a mouseMoved event at that same place,
        // so these are the last two entries.
        const auto& warp = input_->actions[input_->actions.size() - 2];
        const auto& moved = input_->actions.back();
        EXPECT_TRUE(warp.warp);
        EXPECT_EQ(warp.location, home);
        EXPECT_FALSE(moved.warp);
        EXPECT_EQ(moved.type, EventType::mouseMoved);
        EXPECT_EQ(moved.location, home);
        EXPECT_EQ(world().pointer(), home);
        EXPECT_EQ(platform_->inputEvents.pressedMouseButtons(), 0u);
    }

    std::unique_ptr<RecordingInputEvents> input_;
    std::optional<NativeMenuSnapshot> last_;
    TaskHandle handle_;
};

TEST_P(NativeMenuMoverFlowTest, DragsAnItemNextToItsPeer) {
    struct Case {
        const char* name;
        const char* item;
        Section to;
        const char* peer;
        PeerSide side;
        std::vector<std::string> bar;
    };
    const Case cases[] = {
        {"hidden to visible, after the peer",
         "A",
         Section::visible,
         "D",
         PeerSide::after,
         {"B", "Boundary", "C", "Toggle", "D", "A", "9:41"}},
        {"visible to hidden, before the peer",
         "D",
         Section::hidden,
         "B",
         PeerSide::before,
         {"A", "D", "B", "Boundary", "C", "Toggle", "9:41"}},
        {"between to hidden, after the peer",
         "C",
         Section::hidden,
         "A",
         PeerSide::after,
         {"A", "C", "B", "Boundary", "Toggle", "D", "9:41"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(barScenario());
        const std::string itemId = id(c.item);
        const std::string peerId = id(c.peer);
        // Taken before the move: afterwards item and peer have new frames, while the events must
        // have been aimed at the old ones.
        const Point start = world().findItem(c.item)->frame.center();
        const Rect peerFrame = world().findItem(c.peer)->frame;

        const Outcome outcome = runMove(moveTask(c.item, c.to, c.peer, c.side));
        // ASSERT, because the snapshot is dereferenced below; the message gives the error that
        // took its place.
        ASSERT_TRUE(outcome.snapshot) << (outcome.error ? rawValue(*outcome.error) : "no error");
        EXPECT_EQ(bar(), c.bar);
        const NativeMenuItem* moved = itemTitled(*outcome.snapshot, c.item);
        ASSERT_TRUE(moved);
        EXPECT_EQ(moved->id, itemId) << "the item keeps its identifier";
        EXPECT_EQ(moved->section, c.to);
        // Ties the flow to the check tested on its own above: the snapshot handed back must itself
        // show the item beside its peer.
        EXPECT_TRUE(
            NativeMenuMover::isImmediatelyPlaced(itemId, peerId, c.side, c.to, *outcome.snapshot));

        // Point at the item, press with command, drag to the peer's edge, let go, put the
        // pointer back; all from one source, each a single click.
        const double target =
            c.side == PeerSide::before ? peerFrame.minX() + 1 : peerFrame.maxX() - 1;
        // The target is one point inside the peer's edge. D covers 910 to 940, so A is let go at
        // 939 to land after it; B covers 772 to 812, so D is let go at 773 to land before it. The
        // height stays that of the press.
        const auto& actions = input_->actions;
        ASSERT_EQ(actions.size(), 6u);
        const EventFlags command = platform::eventFlags::command;
        // Pointing goes without the command flag; press, drag and release carry it, which makes
        // the gesture a rearrangement of the bar and not a click on the item.
        const std::vector<std::tuple<bool, EventType, Point, EventFlags>> expected = {
            {false, EventType::mouseMoved, start, 0},
            {false, EventType::leftMouseDown, start, command},
            {false, EventType::leftMouseDragged, Point{target, start.y}, command},
            {false, EventType::leftMouseUp, Point{target, start.y}, command},
            {true, EventType::null, userPointer, 0},
            {false, EventType::mouseMoved, userPointer, 0},
        };
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const auto& [warp, type, location, flags] = expected[i];
            EXPECT_EQ(actions[i].warp, warp) << i;
            EXPECT_EQ(actions[i].type, type) << i;
            EXPECT_EQ(actions[i].location, location) << i;
            EXPECT_EQ(actions[i].flags, flags) << i;
            // Click state and source belong to events; a warp has neither.
            if (!warp) {
                EXPECT_EQ(actions[i].clickState, 1) << i;
                // Without this, two absent sources would compare equal in the next check.
                EXPECT_TRUE(actions[i].source);
                EXPECT_EQ(actions[i].source, actions[0].source) << i;
            }
        }
        expectPointerRestored();
    }
}

TEST_P(NativeMenuMoverFlowTest, WithoutAPeerDropsJustPastTheAnchor) {
    struct Case {
        const char* item;
        Section to;
        double target;
        std::vector<std::string> bar;
    };
    // Traced against the bar at the start: 812 - 25 = 787 falls in the left half of B (772 to
    // 812), and C ends up before B. 910 + 25 = 935 falls in the right half of D (910 to 940), and
    // C ends up after it. 910 + 12 = 922 falls in D's left half, and A ends up before D; half of
    // A's width would be 10, less than the minimum of 12.
    const Case cases[] = {
        // C is 50 wide: 25 points left of the boundary, or right of the toggle.
        {"C", Section::hidden, 812 - 25, {"A", "C", "B", "Boundary", "Toggle", "D", "9:41"}},
        // Right of the toggle, but never right of the clock.
        {"C", Section::visible, 910 + 25, {"A", "B", "Boundary", "Toggle", "D", "C", "9:41"}},
        // A is 20 wide: still at least 12 points past the toggle.
        {"A", Section::visible, 910 + 12, {"B", "Boundary", "C", "Toggle", "A", "D", "9:41"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " to " + std::string(rawValue(c.to)));
        start(barScenario());
        const Outcome outcome = runMove(moveTask(c.item, c.to));
        ASSERT_TRUE(outcome.snapshot) << (outcome.error ? rawValue(*outcome.error) : "no error");
        EXPECT_EQ(itemTitled(*outcome.snapshot, c.item)->section, c.to);
        EXPECT_EQ(bar(), c.bar);
        const auto drags = posted(EventType::leftMouseDragged);
        // One drag event goes straight to the target, with no steps on the way.
        ASSERT_EQ(drags.size(), 1u);
        // The pointer's x at the drop is compared, not the edge where the item comes to rest.
        EXPECT_EQ(drags[0].location.x, c.target);
        expectPointerRestored();
    }
}

TEST_P(NativeMenuMoverFlowTest, NeverDropsWithinFourPointsOfTheDisplayEdges) {
    struct Case {
        const char* item;
        Section to;
        double target;
        std::vector<std::string> bar;
    };
    // Unlimited, the targets would be 50 - 75 = -25 and 300 + 26 = 326; they are held to 4 and to
    // 300 - 4 = 296.
    const Case cases[] = {
        // 75 points left of the boundary, 26 right of the toggle: both beyond the display.
        {"C", Section::hidden, 4, {"C", "Boundary", "D", "Toggle"}},
        {"D", Section::visible, 296, {"Boundary", "C", "Toggle", "D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        start(edgeScenario());
        const Outcome outcome = runMove(moveTask(c.item, c.to));
        ASSERT_TRUE(outcome.snapshot) << (outcome.error ? rawValue(*outcome.error) : "no error");
        EXPECT_EQ(itemTitled(*outcome.snapshot, c.item)->section, c.to);
        const auto drags = posted(EventType::leftMouseDragged);
        ASSERT_EQ(drags.size(), 1u);
        EXPECT_EQ(drags[0].location.x, c.target);
        EXPECT_EQ(bar(), c.bar);
        // This scenario starts the pointer at (100, 400), not at userPointer.
        expectPointerRestored(Point{100, 400});
    }
}

// A move with nothing to do still succeeds and returns a snapshot. Without a peer, being in the
// target section is enough; with one, the item has to be on the asked side of it.
TEST_P(NativeMenuMoverFlowTest, ItemAlreadyInPlacePostsNothing) {
    struct Case {
        const char* name;
        const char* item;
        Section to;
        std::optional<std::string_view> peer;
        PeerSide side;
    };
    const Case cases[] = {
        {"in the section, no peer", "D", Section::visible, std::nullopt, PeerSide::after},
        {"just before the peer", "A", Section::hidden, "B", PeerSide::before},
        {"just after the peer", "B", Section::hidden, "A", PeerSide::after},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(barScenario());
        const auto before = bar();
        const Outcome outcome = runMove(moveTask(c.item, c.to, c.peer, c.side));
        ASSERT_TRUE(outcome.snapshot) << (outcome.error ? rawValue(*outcome.error) : "no error");
        EXPECT_EQ(itemTitled(*outcome.snapshot, c.item)->section, c.to);
        EXPECT_EQ(bar(), before);
        expectPointerUntouched();
    }
}

void lower(NativeMenuAnchors& anchors, double by) {
    // Both go down by the same amount, so their order from left to right is kept and the row alone
    // changes.
    anchors.toggle = anchors.toggle.offsetBy(0, by);
    anchors.boundary = anchors.boundary.offsetBy(0, by);
}

// Each reason here has to be found before the pointer is moved at all: expectPointerUntouched
// rules out pointing at the item as well as pressing.
TEST_P(NativeMenuMoverFlowTest, RefusalsLeaveThePointerAndButtonsAlone) {
    struct Case {
        const char* name;
        std::string scenario;
        // Runs after the ids were read and before the move starts. It may change the world or set
        // bendAnchors for later.
        std::function<void(NativeMenuMoverFlowTest&)> setUp;
        const char* item;
        Section to;
        std::optional<std::string_view> peer;
        ErrorCase error;
    };
    const auto nothing = [](NativeMenuMoverFlowTest&) {};
    // Some rows concern conditions outside the bar (permission, held keys, the kind of target),
    // others what the bar contains (fixed, missing), others the geometry (anchors). The peer "C"
    // is missing because it stands between boundary and toggle, not in the visible section; A
    // given as its own peer is missing too.
    const Case cases[] = {
        {"from 27.0.0 on", barScenario("27.0.0"), nothing, "A", Section::visible, std::nullopt,
         ErrorCase::events},
        {"not trusted", barScenario(),
         [](NativeMenuMoverFlowTest& t) { t.world().setAccessibilityTrusted(false); }, "A",
         Section::visible, std::nullopt, ErrorCase::permission},
        {"may not post events", barScenario(),
         [](NativeMenuMoverFlowTest& t) { t.world().setPostEventAccess(false); }, "A",
         Section::visible, std::nullopt, ErrorCase::inputPermission},
        {"target between", barScenario(), nothing, "A", Section::between, std::nullopt,
         ErrorCase::anchors},
        {"target on another display", barScenario(), nothing, "A", Section::otherDisplay,
         std::nullopt, ErrorCase::anchors},
        {"command key held", barScenario(),
         [](NativeMenuMoverFlowTest& t) { t.world().holdModifiers(platform::eventFlags::command); },
         "A", Section::visible, std::nullopt, ErrorCase::busy},
        {"option key held", barScenario(),
         [](NativeMenuMoverFlowTest& t) { t.world().holdModifiers(platform::eventFlags::option); },
         "A", Section::visible, std::nullopt, ErrorCase::busy},
        {"fixed item", barScenario(), nothing, "9:41", Section::hidden, std::nullopt,
         ErrorCase::fixed},
        {"peer is the item", barScenario(), nothing, "A", Section::visible, "A",
         ErrorCase::missing},
        {"peer not in the target section", barScenario(), nothing, "A", Section::visible, "C",
         ErrorCase::missing},
        {"item gone", barScenario(),
         [](NativeMenuMoverFlowTest& t) { t.world().removeExtra(t.world().findItem("A")->id); },
         "A", Section::visible, std::nullopt, ErrorCase::missing},
        {"no event source", barScenario(),
         [](NativeMenuMoverFlowTest& t) { t.world().setEventCreationFails(true); }, "A",
         Section::visible, std::nullopt, ErrorCase::events},
        // Anchors that put the toggle 40 points below the bar make every item one of another
        // row; the same shift after the first look means the geometry changed under the move.
        {"the item on another row than the toggle", barScenario(),
         [](NativeMenuMoverFlowTest& t) {
             // Each request is lowered, the first included, so the move ends as missing. In the
             // next row the first answer is left as it is and the same shift ends as anchors.
             t.bendAnchors = [](NativeMenuAnchors& anchors, int) { lower(anchors, 40); };
         },
         "A", Section::visible, std::nullopt, ErrorCase::missing},
        {"the toggle off the item's row when aiming", barScenario(),
         [](NativeMenuMoverFlowTest& t) {
             // The first request is answered truthfully, which gets the move past its first look;
             // the later answers are 40 points low.
             t.bendAnchors = [](NativeMenuAnchors& anchors, int call) {
                 if (call > 1) {
                     lower(anchors, 40);
                 }
             };
         },
         "A", Section::visible, std::nullopt, ErrorCase::anchors},
        {"the menu bar moved to another display when aiming", twoDisplayBarScenario(),
         [](NativeMenuMoverFlowTest& t) {
             // Acts on the second request alone. The world is changed and laid out first and the
             // anchors are measured after that, so the move receives the real geometry on the
             // second display. t is the running test, so the reference holds for the whole move.
             t.bendAnchors = [&t](NativeMenuAnchors& anchors, int call) {
                 if (call == 2) {
                     t.world().setMenuBarScreen(1);
                     t.world().layoutIfNeeded();
                     anchors = t.anchors();
                 }
             };
         },
         "A", Section::visible, std::nullopt, ErrorCase::anchors},
        // Reported 11 points low, the peer's centre is still on the bar and hit, but not on the
        // item's row.
        {"the peer off the item's row", barScenario(),
         [](NativeMenuMoverFlowTest& t) {
             // Changes what accessibility reports for D, not where D stands in the bar. 11 points
             // is more than the 9 that still count as one row in IsImmediatelyPlaced.
             const auto d = t.world().findItem("D");
             t.world().setReportedValue(t.world().elementOf(d->id), "AXPosition",
                                        Point{d->frame.minX(), d->frame.minY() + 11});
         },
         "A", Section::visible, "D", ErrorCase::missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.scenario);
        // Comes before setUp, so the ids are read from an untouched bar; the rows that withdraw
        // access or remove A depend on that.
        auto task = moveTask(c.item, c.to, c.peer);
        c.setUp(*this);
        // Lets the effects of setUp settle, so that before is the bar as the move will find it; in
        // the row that removes A, it is already without A.
        env.runUntilIdle();
        const auto before = bar();
        const Outcome outcome = runMove(std::move(task));
        // An optional is compared with a plain case, so a move that ends without an error fails
        // here too.
        EXPECT_EQ(outcome.error, c.error) << (outcome.error ? rawValue(*outcome.error) : "none");
        EXPECT_EQ(bar(), before);
        expectPointerUntouched();
    }
}

// The second move must be turned away without disturbing the first, which goes on to complete.
TEST_P(NativeMenuMoverFlowTest, ASecondMoveWhileOneRunsIsBusy) {
    start(barScenario());
    // Both tasks are made before either starts, while the loop is free for the reading of ids.
    auto first = moveTask("A", Section::visible);
    auto second = moveTask("C", Section::hidden);
    Outcome firstOutcome;
    Outcome secondOutcome;
    handle_ = env.start(captureMove(std::move(first), &firstOutcome));
    // Stops as soon as the first move has raised its flag, so the second starts while the first is
    // under way.
    ASSERT_TRUE(env.runUntil([&] { return items_->moving(); }));
    TaskHandle other = env.start(captureMove(std::move(second), &secondOutcome));
    ASSERT_TRUE(env.runUntil([&] { return secondOutcome.finished; }));
    EXPECT_EQ(secondOutcome.error, ErrorCase::busy);
    EXPECT_FALSE(firstOutcome.finished);
    EXPECT_TRUE(items_->moving()) << "the first move's flag stays";

    ASSERT_TRUE(env.runUntil([&] { return firstOutcome.finished; }));
    ASSERT_TRUE(firstOutcome.snapshot);
    EXPECT_FALSE(items_->moving());
    EXPECT_EQ(posted(EventType::leftMouseDown).size(), 1u) << "one drag only";
    // A was let go at 922, in the left half of D, and so stands before it. C is still between the
    // anchors, as its move was refused.
    EXPECT_EQ(bar(), (std::vector<std::string>{"B", "Boundary", "C", "Toggle", "A", "D", "9:41"}));
}

TEST_P(NativeMenuMoverFlowTest, WaitsHalfASecondForTheButtonsToBeReleased) {
    struct Case {
        const char* name;
        std::optional<Duration> releaseAfter;  // none: held throughout
        ClickRelease clickRelease;
        std::optional<ErrorCase> error;
        Duration minimum;
        Duration maximum;
    };
    // The pre-wait of waitFirst adds 0.18 s to the half second, hence 0.68. The upper bounds of
    // the held rows leave 0.02 s more. In the third row the button is released at 0.3 s, so the
    // move cannot end earlier, and the wide limit of 4 s leaves time for the drag and the checks.
    const Case cases[] = {
        {"held", std::nullopt, ClickRelease::noWait, ErrorCase::busy, seconds(0.5), seconds(0.52)},
        {"held, after the pre-wait", std::nullopt, ClickRelease::waitFirst, ErrorCase::busy,
         seconds(0.68), seconds(0.7)},
        {"released in time", seconds(0.3), ClickRelease::noWait, std::nullopt, seconds(0.3),
         seconds(4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(barScenario());
        // Made before the button is held and before the time is noted, so the time spent reading
        // ids is not counted.
        auto task = moveTask("C", Section::visible, std::nullopt, PeerSide::after, c.clickRelease);
        // 1 is the value pressedMouseButtons() gives while the left button is down; 0 lets go.
        world().holdMouseButtons(1);
        if (c.releaseAfter) {
            // No virtual time passes between this call and the reading of started, so the release
            // comes 0.3 s into the move.
            env.loop().postDelayed(*c.releaseAfter, [this] { world().holdMouseButtons(0); });
        }
        const TimePoint started = env.now();
        const Outcome outcome = runMove(std::move(task));
        const Duration elapsed = env.now() - started;
        EXPECT_EQ(outcome.error, c.error) << (outcome.error ? rawValue(*outcome.error) : "none");
        EXPECT_GE(elapsed, c.minimum);
        EXPECT_LE(elapsed, c.maximum);
        if (c.error) {
            // Giving up on a held button posts nothing, not even a pointer move.
            EXPECT_TRUE(input_->actions.empty());
        } else {
            EXPECT_EQ(itemTitled(*outcome.snapshot, "C")->section, Section::visible);
        }
    }
}

// The pointer is already on the item when the bar changes, so the mover has to look once more
// before it presses. A press based on the old frames could take hold of the wrong place or aim at
// a stale target.
TEST_P(NativeMenuMoverFlowTest, ShiftBetweenPointingAndPressingPressesNothing) {
    struct Case {
        const char* name;
        const char* item;
        Section to;
        std::optional<std::string_view> peer;
        PeerSide side;
        // Done by the system right after the pointer reached the item.
        std::function<void(NativeMenuMoverFlowTest&)> shift;
        ErrorCase error;
    };
    // Returns a shift that looks the item up when it runs. At the start B is 40 wide and A 20, so
    // 44 and 34 do change their frames.
    const auto widen = [](const char* name, double width) {
        return [name, width](NativeMenuMoverFlowTest& t) {
            t.world().setExtraWidth(t.world().findItem(name)->id, width);
        };
    };
    // The bar is filled from the right edge, so each row moves something else. Boundary at 24 wide
    // starts at 808 instead of 812, while C keeps its place. Toggle at 30 starts at 880 instead of
    // 882 and pushes what is left of it by 2. B at 44 starts at 768 and leaves both anchors alone.
    // A at 34 starts at 738, which changes the peer but not D. A changed anchor gives anchors; a
    // changed item or peer gives unverified.
    const Case cases[] = {
        {"the boundary", "C", Section::visible, std::nullopt, PeerSide::after,
         [](NativeMenuMoverFlowTest& t) { t.boundary_->setLength(24); }, ErrorCase::anchors},
        {"the toggle", "A", Section::visible, "D", PeerSide::after,
         [](NativeMenuMoverFlowTest& t) { t.toggle_->setLength(30); }, ErrorCase::anchors},
        {"the item", "B", Section::visible, std::nullopt, PeerSide::after, widen("B", 44),
         ErrorCase::unverified},
        {"the peer", "D", Section::hidden, "A", PeerSide::before, widen("A", 34),
         ErrorCase::unverified},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(barScenario());
        auto task = moveTask(c.item, c.to, c.peer, c.side);
        bool shifted = false;
        input_->afterPost = [&](const platform::Event& event) {
            // Putting the pointer back posts another mouseMoved; the flag keeps the shift from
            // being applied a second time.
            if (event.type == EventType::mouseMoved && !shifted) {
                shifted = true;
                c.shift(*this);
            }
        };
        // The order is compared and not the frames, since the shift itself changes frames.
        const auto order = world().keptOrder();
        const Outcome outcome = runMove(std::move(task));
        EXPECT_EQ(outcome.error, c.error) << (outcome.error ? rawValue(*outcome.error) : "none");
        EXPECT_TRUE(posted(EventType::leftMouseDown).empty());
        EXPECT_EQ(world().keptOrder(), order);
        // Unlike a refusal, this move has already pointed at the item, so the pointer has to be
        // put back.
        expectPointerRestored();
    }
}

// A single sighting must not pass for success, or a drag undone right afterwards would be reported
// as done.
TEST_P(NativeMenuMoverFlowTest, ItemSeenInPlaceOnlyOnceIsUnverified) {
    start(barScenario());
    auto task = moveTask("C", Section::visible);
    // Someone drags C back 50 ms after the drop: the first check sees it in place, no later one.
    input_->afterPost = [this](const platform::Event& event) {
        if (event.type != EventType::leftMouseUp) {
            return;
        }
        // Delayed through the loop, so the mover can go on and make its first check before the
        // item is taken away.
        env.loop().postDelayed(seconds(0.05), [this] {
            const Point from = world().findItem("C")->frame.center();
            // One point right of Boundary puts C back between the anchors. The world makes this
            // drag itself, past the recorder, so it adds no entry and does not call this hook
            // again.
            world().commandDrag(from, {world().findItem("Boundary")->frame.maxX() + 1, from.y});
        });
    };
    const TimePoint started = env.now();
    const Outcome outcome = runMove(std::move(task));
    EXPECT_EQ(outcome.error, ErrorCase::unverified);
    ASSERT_EQ(posted(EventType::leftMouseUp).size(), 1u);
    const Duration elapsed = env.now() - started;
    // Pointing, pressing and dragging take 0.19 s; then three seconds of checks.
    EXPECT_GE(elapsed, seconds(3.19));
    // The checks must stop at their limit: 3.31 s in all is the most a move that cannot be
    // verified may take here.
    EXPECT_LE(elapsed, seconds(3.19 + 0.12));
    EXPECT_EQ(bar(), (std::vector<std::string>{"A", "B", "Boundary", "C", "Toggle", "D", "9:41"}));
    // The pointer was put back before the checks (the other drag moved it since).
    const auto& actions = input_->actions;
    // Move, press, drag, release, warp and move: the mover does not try a second drag when the
    // checks fail.
    ASSERT_EQ(actions.size(), 6u);
    EXPECT_TRUE(actions[4].warp);
    EXPECT_EQ(actions[4].location, userPointer);
    EXPECT_EQ(actions[5].location, userPointer);
    EXPECT_EQ(platform_->inputEvents.pressedMouseButtons(), 0u);
}

// The checks go on after a look that fails, so a bar that settles a second after the drop still
// gives success.
TEST_P(NativeMenuMoverFlowTest, AnItemThatArrivesLateIsStillVerified) {
    struct Case {
        const char* name;
        // Done by the system as the drag ends, and undone a second later.
        std::function<void(NativeMenuMoverFlowTest&)> hold;
        std::function<void(NativeMenuMoverFlowTest&)> release;
    };
    // Takes C from wherever it is when the function runs, so the same helper serves to put it back
    // and to place it again.
    const auto dragC = [](double x) {
        return [x](NativeMenuMoverFlowTest& t) {
            const Point from = t.world().findItem("C")->frame.center();
            t.world().commandDrag(from, {x, from.y});
        };
    };
    // An error on its role keeps C from being found as an item; setting success lifts the error
    // again. Its place in the bar stays as the drag left it.
    const auto findC = [](platform::AXError error) {
        return [error](NativeMenuMoverFlowTest& t) {
            t.world().setAttributeError(t.world().elementOf(t.world().findItem("C")->id), "AXRole",
                                        error);
        };
    };
    // 833 is one point right of Boundary's edge at 832. 935 is where the mover itself lets C go,
    // 910 + 25.
    const Case cases[] = {
        // Back between the boundary and the toggle, then right of the toggle after all.
        {"put back, then placed", dragC(833), dragC(935)},
        {"not found for a while", findC(platform::AXError::failure),
         findC(platform::AXError::success)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(barScenario());
        auto task = moveTask("C", Section::visible);
        input_->afterPost = [&](const platform::Event& event) {
            if (event.type == EventType::leftMouseUp) {
                // Runs inside the post of the release, before the mover goes on, so even its first
                // check meets the changed state.
                c.hold(*this);
                // The row is captured by reference. It is still there when this runs, because the
                // move cannot succeed until C has been released.
                env.loop().postDelayed(seconds(1), [&] { c.release(*this); });
            }
        };
        const TimePoint started = env.now();
        const Outcome outcome = runMove(std::move(task));
        ASSERT_TRUE(outcome.snapshot) << (outcome.error ? rawValue(*outcome.error) : "no error");
        EXPECT_EQ(itemTitled(*outcome.snapshot, "C")->section, Section::visible);
        const Duration elapsed = env.now() - started;
        // Pointing and dragging take 0.19 s; then checks until two in a row see it in place.
        EXPECT_GE(elapsed, seconds(0.19 + 1 + 0.11));
        // In sum the move takes between 1.30 and 1.42 s: success has to follow soon after the
        // change at 1.19 s, not at the end of the three seconds of checks.
        EXPECT_LE(elapsed, seconds(0.19 + 1 + 0.11 + 0.12));
        EXPECT_EQ(bar(),
                  (std::vector<std::string>{"A", "B", "Boundary", "Toggle", "D", "C", "9:41"}));
        // A late arrival is waited for; it does not lead to another drag.
        EXPECT_EQ(posted(EventType::leftMouseDown).size(), 1u);
    }
}

TEST_P(NativeMenuMoverFlowTest, CancelledWhileTheButtonIsDownLetsGoAndPutsThePointerBack) {
    start(barScenario());
    auto task = moveTask("A", Section::visible, "D", PeerSide::after);
    const Point start = world().findItem("A")->frame.center();
    Outcome outcome;
    handle_ = env.start(captureMove(std::move(task), &outcome));
    // Stops right after the press and before the drag event, when cancelling would leave the
    // button held if the move did not clean up.
    ASSERT_TRUE(env.runUntil([&] { return !posted(EventType::leftMouseDown).empty(); }));
    EXPECT_EQ(platform_->inputEvents.pressedMouseButtons(), 1u);
    handle_.cancel();
    ASSERT_TRUE(env.runUntil([&] { return outcome.finished; }));
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(items_->moving());

    const auto& actions = input_->actions;
    // Move, press, release, warp and move; no drag is among them, so the bar keeps its order.
    ASSERT_EQ(actions.size(), 5u);
    EXPECT_EQ(actions[1].type, EventType::leftMouseDown);
    EXPECT_EQ(actions[2].type, EventType::leftMouseUp);
    EXPECT_EQ(actions[2].location, start) << "let go where it was pressed";
    // The release carries command like the press, so it ends the same gesture.
    EXPECT_EQ(actions[2].flags, platform::eventFlags::command);
    expectPointerRestored();
    EXPECT_EQ(bar(), (std::vector<std::string>{"A", "B", "Boundary", "C", "Toggle", "D", "9:41"}));
}

TEST_P(NativeMenuMoverFlowTest, EventsFailingWhileTheButtonIsDownStillLetGo) {
    start(barScenario());
    auto task = moveTask("A", Section::visible);
    const Point start = world().findItem("A")->frame.center();
    input_->afterPost = [this](const platform::Event& event) {
        if (event.type == EventType::leftMouseDown) {
            // From here on no new event can be created, yet the release must still come, so it
            // must not depend on creating one after the press.
            world().setEventCreationFails(true);
        }
    };
    const Outcome outcome = runMove(std::move(task));
    EXPECT_EQ(outcome.error, ErrorCase::events);
    const auto ups = posted(EventType::leftMouseUp);
    ASSERT_EQ(ups.size(), 1u);
    // The drag did not take place, so the button is let go where it was pressed.
    EXPECT_EQ(ups[0].location, start);
    EXPECT_EQ(ups[0].flags, platform::eventFlags::command);
    EXPECT_EQ(platform_->inputEvents.pressedMouseButtons(), 0u);
    // expectPointerRestored is not used, as it also asks for a closing mouseMoved event, and
    // creating events still fails here.
    EXPECT_EQ(world().pointer(), userPointer) << "the pointer is warped back all the same";
}

// Runs the flow tests once for each weight order. inWeightOrder leaves a scenario alone on systems
// that keep the order themselves, so the two runs differ just where there is a position table, as
// in the 27.0.0 row of the refusals.
INSTANTIATE_TEST_SUITE_P(WeightOrders, NativeMenuMoverFlowTest,
                         testing::Values(sim::WeightOrder::descending, sim::WeightOrder::ascending),
                         test::weightOrderName);

}  // namespace
}  // namespace quorvane
