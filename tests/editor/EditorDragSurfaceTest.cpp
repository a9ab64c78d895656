/*
 * Drives the editor's drag surface with simulated mouse and wheel events and checks what it
 * reports. The fixture puts the surface over a button in a scrolled document, and the surface's
 * callbacks write one line each to a shared log, so a test compares whole sequences such as
 * update, drop, clear. Helpers take points on the surface and convert them to window locations
 * when the event is sent, which makes the current scroll position part of each event. Time moves
 * only when a test advances the simulated loop, so drag timer ticks can be counted exactly.
 */
#include "editor/EditorDragSurface.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "sim/WindowServerFixture.h"

namespace quorvane {
namespace {

using platform::EventType;
using Surface = EditorDragSurface::Surface;
using Tiles = std::map<std::string, Rect>;
using Lines = std::vector<std::string>;

// Whether the document's y axis runs down from its top (flipped) or up from its bottom. The
// surface's own coordinates run down from the top in both cases.
enum class DocumentFlip { flipped, unflipped };

struct DragScene {
    DocumentFlip flip = DocumentFlip::flipped;
    // With the 1000-point document, a height of 200 leaves scroll positions from 0 to 800.
    double clipHeight = 200;
};

// Tiles A and B side by side at the top of the document, C far down out of view.
const Tiles dragTiles{
    {"A", Rect(10, 10, 80, 40)}, {"B", Rect(100, 10, 80, 40)}, {"C", Rect(10, 500, 80, 40)}};
// The centres of tiles A and B: A spans x 10 to 90 and y 10 to 50, which gives (50, 30).
const Point onA{50, 30};
const Point onB{140, 30};
const Point offTiles{230, 115};  // on the button beneath the surface
const Point midClip{150, 120};   // far from the clip view's edges

// Builds one log line, for example "first: update A (150, 120)". An empty id or an absent point is
// left out, so a clear reads "first: clear". The expected lines in the tests rely on this exact
// format.
std::string describeAction(const std::string& name, const std::string& action,
                           const std::string& id = {}, std::optional<Point> point = {}) {
    std::ostringstream line;
    line << name << ": " << action;
    if (!id.empty()) {
        line << " " << id;
    }
    if (point) {
        line << " " << *point;
    }
    return line.str();
}

// Actions that write one line per call to `log`, under `name` (a string the callbacks own, so a
// callback destroyed while it runs shows under the address sanitizer).
EditorDragSurface recordingActions(Lines& log, std::string name, Tiles tiles = dragTiles) {
    EditorDragSurface actions;
    actions.tiles = std::move(tiles);
    actions.select = [&log, name](const std::string& id) {
        log.push_back(describeAction(name, "select", id));
    };
    actions.update = [&log, name](const std::string& id, Point point) {
        log.push_back(describeAction(name, "update", id, point));
    };
    actions.drop = [&log, name](const std::string& id, Point point) {
        log.push_back(describeAction(name, "drop", id, point));
    };
    actions.clear = [&log, name] { log.push_back(describeAction(name, "clear")); };
    return actions;
}

// Actions each of which replaces the actions before it writes its line, as the editor does when
// an action updates it.
EditorDragSurface replacingActions(Lines& log, Surface& surface, std::string name) {
    EditorDragSurface actions;
    actions.tiles = dragTiles;
    // Builds the next generation only when a callback runs, so the recursion goes one step per
    // action. Each generation adds an apostrophe to the name, which lets the log show which set of
    // actions handled a call.
    const auto successor = [&log, &surface, name] {
        surface.setActions(replacingActions(log, surface, name + "'"));
    };
    actions.select = [&log, name, successor](const std::string& id) {
        // Replacing comes first on purpose: the line below still reads this callback's own
        // captures after the surface has been given other actions. That works only if the surface
        // keeps the running callback alive until it returns.
        successor();
        log.push_back(describeAction(name, "select", id));
    };
    actions.update = [&log, name, successor](const std::string& id, Point point) {
        successor();
        log.push_back(describeAction(name, "update", id, point));
    };
    actions.drop = [&log, name, successor](const std::string& id, Point point) {
        successor();
        log.push_back(describeAction(name, "drop", id, point));
    };
    actions.clear = [&log, name, successor] {
        successor();
        log.push_back(describeAction(name, "clear"));
    };
    return actions;
}

// A key window whose content holds, at (20, 20), a 300-point wide scroll view over a 300x1000
// document; the surface covers the document, over a button. Points named "on the surface" are
// in the surface's flipped coordinates.
class EditorDragSurfaceTest : public sim::test::WindowServerTest {
  protected:
    void SetUp() override { show({}); }

    // Builds the scene anew. SetUp calls it once, and tests with a scene per case call it again,
    // so it closes the earlier window and empties the log first.
    void show(DragScene scene) {
        if (window) {
            window->close();
        }
        log.clear();
        window =
            ui().makeWindow(Rect(100, 100, 400, 300), platform::windowStyle::titled,
                            platform::BackingStore::buffered, platform::WindowCreation::immediate);
        scroll = ui().makeScrollView(Rect(20, 20, 300, scene.clipHeight));
        document = ui().makeView(Rect(0, 0, 300, 1000));
        document->setFlipped(scene.flip == DocumentFlip::flipped);
        surface = Surface::make(ui(), env.loop());
        surface->view()->setFrame(Rect(0, 0, 300, 1000));
        // The surface must be in the document before the button's frame is computed below, since
        // the conversion between the two goes through their common hierarchy.
        document->addSubview(surface->view());
        button = ui().makeButton("Beneath");
        // The button's place is given in surface coordinates and converted, so it lies under the
        // same spot in either kind of document. In an unflipped one, y 100 with height 30 becomes
        // 1000 - 100 - 30 = 870.
        button->setFrame(surface->view()->convertRectTo(Rect(200, 100, 60, 30), document.get()));
        button->setAction([this](platform::Button&) { ++buttonPresses; });
        // Later subviews lie in front, so this order puts the surface over the button. A click
        // reaches the button only where the surface declines the hit.
        document->setSubviews({button, surface->view()});
        scroll->setDocumentView(document);
        window->contentView()->addSubview(scroll);
        surface->setActions(recordingActions(log, "first"));
        application().activateIgnoringOtherApps(true);
        window->makeKeyAndOrderFront();
        env.runUntilIdle();
        if (scene.flip == DocumentFlip::unflipped) {
            // An unflipped document starts at its bottom; show its top, where the tiles are.
            scrollTo(1000 - scene.clipHeight);
        }
        // Both are preconditions of the tests: a drag is cancelled once the window is not key, and
        // the timer counts assume that any pending timer belongs to a drag.
        ASSERT_TRUE(window->isKeyWindow());
        ASSERT_EQ(timers(), 0u);
    }

    platform::ClipView& clip() { return scroll->contentView(); }
    double scrollY() { return clip().bounds().y; }
    void scrollTo(double y) { clip().scrollToPoint({0, y}); }

    // The result depends on the scroll position at the time of the call. To keep the pointer
    // resting in the window while the content moves, compute the location once and pass it to
    // sendAt.
    Point inWindow(Point onSurface) const {
        return surface->view()->convertPointTo(onSurface, nullptr);
    }
    // The point of the surface `fromTop` below the clip view's top edge.
    Point inClip(double x, double fromTop) {
        // The clip view's bounds are converted to the surface's flipped coordinates, where the
        // smallest y is the top edge whichever way the document runs. Scrolled to 300, a point 10
        // below the edge has y 310.
        const Rect visible = surface->view()->convertRectFrom(clip().bounds(), &clip());
        return {x, visible.minY() + fromTop};
    }

    void sendAt(EventType type, Point windowLocation) {
        application().sendEvent(event(type, window.get(), windowLocation));
    }
    void press(Point onSurface) { sendAt(EventType::leftMouseDown, inWindow(onSurface)); }
    void dragTo(Point onSurface) { sendAt(EventType::leftMouseDragged, inWindow(onSurface)); }
    void release(Point onSurface) { sendAt(EventType::leftMouseUp, inWindow(onSurface)); }
    // A negative deltaY scrolls towards the document's end: -20 moves a scroll position of 0 to
    // 20.
    void wheel(Point onSurface, double deltaX, double deltaY, platform::MomentumPhase phase) {
        auto made = event(EventType::scrollWheel, window.get(), inWindow(onSurface));
        made.scrollingDeltaX = deltaX;
        made.scrollingDeltaY = deltaY;
        made.momentumPhase = phase;
        application().sendEvent(made);
    }
    // Presses A and drags it to `onSurface`, far enough to start the drag.
    void startDraggingA(Point onSurface = midClip) {
        press(onA);
        dragTo(onSurface);
        ASSERT_TRUE(surface->isDragging());
    }
    // Counts the timers of the whole loop, not just the surface's.
    std::size_t timers() { return env.loop().pendingTimerCount(); }
    void tick(int count = 1) { env.fastForwardBy(Surface::tickInterval * count); }

    // Declared before the surface and so destroyed after it, because the recording callbacks hold
    // a reference to it.
    Lines log;
    int buttonPresses = 0;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::ScrollView> scroll;
    std::shared_ptr<platform::View> document;
    std::shared_ptr<platform::Button> button;
    std::shared_ptr<Surface> surface;
};

TEST_F(EditorDragSurfaceTest, ClicksWithoutADrag) {
    struct Case {
        const char* name;
        Point pressAt;
        std::vector<Point> movesTo;
        Point releaseAt;
        Lines expected;
    };
    // A click selects only if it is released on the tile it was pressed on. The last case ends at
    // x 95, in the gap between A's right edge at 90 and B's left edge at 100.
    const Case cases[] = {
        {"released where pressed", onA, {}, onA, {"first: select A"}},
        {"moved less than the threshold", onA, {{53, 30}}, {53, 30}, {"first: select A"}},
        {"released on another tile", onA, {}, onB, {}},
        {"released beside the tile", onA, {}, {95, 30}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        log.clear();
        press(test.pressAt);
        // The pressed tile is known from the press on, before it is clear whether a click or a
        // drag follows.
        EXPECT_EQ(surface->item(), "A");
        for (Point to : test.movesTo) {
            dragTo(to);
        }
        release(test.releaseAt);
        EXPECT_EQ(log, test.expected) << "never update, drop or clear";
        EXPECT_EQ(surface->item(), std::nullopt);
        EXPECT_EQ(timers(), 0u) << "no timer without a drag";
    }
}

TEST_F(EditorDragSurfaceTest, TheDragStartsAtFourPointsOfMovement) {
    struct Case {
        double dx;
        double dy;
        bool drags;
    };
    // The straight-line distance counts, not either axis alone: (2, 2) is about 2.83 points and
    // stays a press, while (2.9, 2.9) is about 4.10 and starts a drag although neither axis
    // reaches 4.
    for (const Case& test : {Case{3, 0, false}, Case{0, -3, false}, Case{2, 2, false},
                             Case{4, 0, true}, Case{0, -4, true}, Case{2.9, 2.9, true}}) {
        SCOPED_TRACE(::testing::Message() << "moved by " << test.dx << ", " << test.dy);
        log.clear();
        const Point to{onA.x + test.dx, onA.y + test.dy};
        press(onA);
        dragTo(to);
        EXPECT_EQ(surface->isDragging(), test.drags);
        EXPECT_EQ(log, test.drags ? Lines{describeAction("first", "update", "A", to)} : Lines{});
        if (test.drags) {
            dragTo(onA);
            EXPECT_EQ(log, (Lines{describeAction("first", "update", "A", to),
                                  describeAction("first", "update", "A", onA)}))
                << "once dragging, the pointer is followed back to the press";
        }
        release(onA);
        // Cleared after the release as well, since that logs a select for a press and a drop and
        // clear for a drag.
        log.clear();
    }
}

TEST_F(EditorDragSurfaceTest, ADragEndsInADropOnlyInsideTheVisiblePart) {
    struct Case {
        const char* name;
        Point releaseInWindow;
        Lines expected;
    };
    // The scroll view spans the window's (20, 20) to (320, 220); the surface's y runs down from
    // its top edge.
    const Case cases[] = {
        {"inside",
         {170, 60},
         {"first: update A (150, 120)", "first: update A (150, 160)", "first: drop A (150, 160)",
          "first: clear"}},
        {"in the window left of and below the scroll view",
         {10, 10},
         {"first: update A (150, 120)", "first: update A (-10, 210)", "first: clear"}},
        {"above the scroll view, over the document's scrolled-out part",
         {150, 250},
         {"first: update A (150, 120)", "first: update A (130, -30)", "first: clear"}},
    };
    // The releases are window locations, where y runs up. A surface point is (x - 20, 220 - y)
    // while the document is unscrolled, so (170, 60) becomes (150, 160), and (150, 250) becomes
    // (130, -30), above the visible part. Updates go on outside it; only the drop is withheld, and
    // the clear comes either way.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        log.clear();
        startDraggingA();
        sendAt(EventType::leftMouseDragged, test.releaseInWindow);
        sendAt(EventType::leftMouseUp, test.releaseInWindow);
        EXPECT_EQ(log, test.expected);
        EXPECT_FALSE(surface->isDragging());
        EXPECT_EQ(timers(), 0u);
    }
}

TEST_F(EditorDragSurfaceTest, UpdateIsNeverRepeatedForTheSamePoint) {
    startDraggingA(midClip);
    dragTo(midClip);
    tick(10);  // the pointer rests away from the edges
    dragTo({160, 120});
    tick(3);
    dragTo({160, 120});
    // Going back to an earlier point is reported again: only a point equal to the last one
    // reported is dropped.
    dragTo(midClip);
    EXPECT_EQ(log, (Lines{"first: update A (150, 120)", "first: update A (160, 120)",
                          "first: update A (150, 120)"}));
    EXPECT_EQ(surface->lastPoint(), midClip);

    release(midClip);
    EXPECT_EQ(surface->lastPoint(), std::nullopt);
    log.clear();
    // The same point as the previous drag's last one. It is reported because the release reset
    // lastPoint; a value kept across drags would swallow the first update.
    startDraggingA(midClip);
    EXPECT_EQ(log, Lines{"first: update A (150, 120)"}) << "a new drag reports its first point";
}

TEST_F(EditorDragSurfaceTest, TheTimerTicksEverySixtiethOfASecondOnlyWhileDragging) {
    const auto timersFired = [this] { return env.loop().activity().timersFired; };
    press(onA);
    // About 2.24 points from the press, below the threshold.
    dragTo({52, 31});
    EXPECT_EQ(timers(), 0u) << "a press alone has no timer";

    dragTo(midClip);
    EXPECT_EQ(timers(), 1u);
    EXPECT_EQ(env.nextTaskDelay(), Surface::tickInterval);
    const auto before = timersFired();
    env.fastForwardBy(seconds(1));
    EXPECT_EQ(timersFired() - before, 60u);
    EXPECT_EQ(timers(), 1u) << "one timer at a time";

    release(midClip);
    EXPECT_EQ(timers(), 0u);
    const auto afterRelease = timersFired();
    env.fastForwardBy(seconds(1));
    EXPECT_EQ(timersFired(), afterRelease);
}

TEST_F(EditorDragSurfaceTest, ThePointerNearAnEdgeScrollsTheContentEveryTick) {
    struct Case {
        const char* name;
        DragScene scene;
        double startY;  // the scroll position once dragging
        double pointerFromTop;
        double step;  // the scroll position's change per tick
    };
    // The step grows with the pointer's depth in a band along the edge, by 0.3 points per point.
    // At a clip height of 200 the band is 40 points: 10 from the edge is 30 deep, giving 9, and 2
    // from the edge is 38 deep, giving 11.4. At a height of 100 the band shrinks to 25, so 10 from
    // the edge is 15 deep and gives 4.5. The band's inner edge and places outside the clip view
    // give 0.
    const Case cases[] = {
        {"10 points above the bottom edge", {}, 0, 190, 9},
        {"2 points above the bottom edge, faster", {}, 0, 198, 11.4},
        {"at the band's inner edge", {}, 0, 160, 0},
        {"in the middle", {}, 0, 100, 0},
        {"10 points below the top edge", {}, 300, 10, -9},
        {"at the top edge of a document scrolled to its start", {}, 0, 0, 0},
        {"below the clip view", {}, 0, 210, 0},
        {"a short clip view's band is a quarter of its height", {.clipHeight = 100}, 0, 90, 4.5},
        {"an unflipped document scrolls down towards lower origins",
         {.flip = DocumentFlip::unflipped},
         800,
         190,
         -9},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        show(test.scene);
        // Far enough from the press to start the drag, and different from each case's resting
        // point, so that the move there counts as a second update. No tick runs in between, so the
        // band at the top does not scroll yet.
        startDraggingA({60, 30});
        scrollTo(test.startY);
        // The pointer then rests in the window while the content moves under it.
        const Point pointer = inWindow(inClip(150, test.pointerFromTop));
        sendAt(EventType::leftMouseDragged, pointer);
        for (int k = 1; k <= 3; ++k) {
            tick();
            EXPECT_NEAR(scrollY(), test.startY + k * test.step, 1e-9) << "tick " << k;
        }
        // Two updates come from the drag's start and the move to the resting point. A scrolling
        // case adds one for each of its three ticks, because the resting pointer is then over
        // another point of the document.
        const std::size_t updates = test.step == 0 ? 2 : 5;
        EXPECT_EQ(log.size(), updates) << "each scroll moves the pointer over the document";
        sendAt(EventType::leftMouseUp, pointer);
    }
}

TEST_F(EditorDragSurfaceTest, AutoScrollStopsAtTheEndOfTheDocument) {
    startDraggingA();
    sendAt(EventType::leftMouseDragged, inWindow(inClip(150, 198)));
    // Long enough to reach the end: at 11.4 points a tick, 800 points take 71 ticks, and two
    // seconds hold 120. The pointer rests 198 below the top edge, hence the final y of 800 + 198 =
    // 998.
    env.fastForwardBy(seconds(2));
    EXPECT_EQ(scrollY(), 800) << "1000 - 200";
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "first: update A (150, 998)");
    const auto updates = log.size();
    const auto workRun = env.loop().activity().workRun;
    env.fastForwardBy(seconds(1));
    EXPECT_EQ(log.size(), updates) << "nothing moves at the end";
    EXPECT_EQ(env.loop().activity().workRun, workRun) << "nor is the window laid out again";
    EXPECT_TRUE(surface->isDragging());
}

TEST_F(EditorDragSurfaceTest, AVerticalScrollDuringAPressStartsTheDrag) {
    struct Case {
        const char* name;
        bool pressed;
        double deltaX;
        double deltaY;
        platform::MomentumPhase phase;
        bool drags;
        double scrolledTo;
    };
    using Phase = platform::MomentumPhase;
    // Only a vertical scroll that is not momentum turns a press into a drag. The pointer stays put
    // in the window while the content moves up by 20, so A's point (50, 30) gives way to (50, 50)
    // in the expected update.
    const Case cases[] = {
        {"pressed, scrolled down", true, 0, -20, Phase::none, true, 20},
        {"pressed, a flick's momentum", true, 0, -20, Phase::changed, false, 20},
        {"pressed, a sideways scroll", true, -20, 0, Phase::none, false, 0},
        {"not pressed, over a tile", false, 0, -20, Phase::none, false, 20},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        scrollTo(0);
        log.clear();
        if (test.pressed) {
            press(onA);
        }
        wheel(onA, test.deltaX, test.deltaY, test.phase);
        EXPECT_EQ(surface->isDragging(), test.drags);
        EXPECT_EQ(scrollY(), test.scrolledTo) << "the scroll view scrolls in every case";
        // The pointer rests; the tile under it moved up by the scroll.
        EXPECT_EQ(log, test.drags ? Lines{"first: update A (50, 50)"} : Lines{});
        release(onA);
    }
}

TEST_F(EditorDragSurfaceTest, TheWindowLosingKeyCancelsTheDragOnTheNextTick) {
    startDraggingA();
    host.setActive(false);
    ASSERT_FALSE(window->isKeyWindow());
    // The surface notices the lost key status on its timer, so the cancelling needs one tick and
    // comes with a clear but no drop.
    tick();
    EXPECT_EQ(log, (Lines{"first: update A (150, 120)", "first: clear"}));
    EXPECT_FALSE(surface->isDragging());
    EXPECT_EQ(surface->item(), std::nullopt);
    EXPECT_EQ(timers(), 0u);
    release(midClip);
    EXPECT_EQ(log.size(), 2u) << "the release that follows drops nothing";
}

TEST_F(EditorDragSurfaceTest, LeavingTheWindowEndsThePress) {
    struct Case {
        const char* name;
        bool drag;
        Lines expected;
    };
    const Case cases[] = {
        {"pressed", false, {}},
        {"dragging", true, {"first: update A (150, 120)", "first: clear"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The case before took the surface out of its document, so each case needs a new scene.
        show({});
        press(onA);
        if (test.drag) {
            dragTo(midClip);
        }
        // Unlike the loss of key status, this ends the press at once, without a tick. A mere press
        // has reported nothing yet, so only a drag gets a clear.
        surface->view()->removeFromSuperview();
        EXPECT_EQ(log, test.expected);
        EXPECT_EQ(surface->item(), std::nullopt);
        EXPECT_FALSE(surface->isDragging());
        EXPECT_EQ(timers(), 0u);
    }
}

TEST_F(EditorDragSurfaceTest, ClicksOffTheTilesReachTheViewsBelow) {
    click(*window, inWindow(offTiles));
    EXPECT_EQ(buttonPresses, 1);
    EXPECT_TRUE(log.empty());

    Tiles overButton = dragTiles;
    // Exactly the button's rectangle in surface coordinates. The same click now lands on a tile,
    // which shows that setActions also replaces the tiles used for hit testing.
    overButton["D"] = Rect(200, 100, 60, 30);
    surface->setActions(recordingActions(log, "first", overButton));
    click(*window, inWindow(offTiles));
    EXPECT_EQ(buttonPresses, 1) << "a tile over the button takes the click";
    EXPECT_EQ(log, Lines{"first: select D"});
}

TEST_F(EditorDragSurfaceTest, HitTesting) {
    struct Case {
        const char* name;
        bool pressed;
        Point onSurface;
        bool hit;
    };
    // Two conditions decide a hit: the point must be in the visible part, and it must be on a tile
    // unless a press is under way. C's point (50, 520) fails the first, as the visible part ends
    // at y 200.
    const Case cases[] = {
        {"a tile", false, onA, true},
        {"off the tiles", false, offTiles, false},
        {"a tile scrolled out of view", false, {50, 520}, false},
        {"off the tiles during a press", true, offTiles, true},
        {"out of view during a press", true, {150, 600}, false},
    };
    auto& view = sim::SimView::of(*surface->view());
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.pressed) {
            press(onA);
        }
        // The surface's frame is in its superview, the document, at the origin.
        const Point inDocument = surface->view()->convertPointTo(test.onSurface, document.get());
        EXPECT_EQ(view.hitTest(inDocument), test.hit ? &view : nullptr);
        if (test.pressed) {
            release(onA);
        }
    }
}

TEST_F(EditorDragSurfaceTest, ActionsReplacedMidDragKeepTheDragGoing) {
    startDraggingA();
    // The new actions have no tiles at all, yet the drag still names A: the item is held from the
    // press and not looked up again. The callbacks, however, are the new ones from the next event
    // on.
    surface->setActions(recordingActions(log, "second", {}));
    dragTo({150, 140});
    release({150, 140});
    EXPECT_EQ(log, (Lines{"first: update A (150, 120)", "second: update A (150, 140)",
                          "second: drop A (150, 140)", "second: clear"}));
}

TEST_F(EditorDragSurfaceTest, AnActionMayReplaceTheActionsWhileItRuns) {
    surface->setActions(replacingActions(log, *surface, "a"));
    click(*window, inWindow(onA));
    startDraggingA();
    // The release makes two calls, and the first already replaces the actions. The expected names
    // a'' for the drop and a''' for the clear show that the surface fetches the current actions
    // for each call.
    release(midClip);
    EXPECT_EQ(log, (Lines{"a: select A", "a': update A (150, 120)", "a'': drop A (150, 120)",
                          "a''': clear"}));
}

TEST_F(EditorDragSurfaceTest, APressWhileDraggingEndsTheDrag) {
    // The release of the first press never arrived.
    startDraggingA();
    // The point is over the button, but during a press the surface takes hits anywhere in the
    // visible part. The second press therefore arrives here and ends the old drag with a clear and
    // no drop.
    press(offTiles);
    EXPECT_EQ(log, (Lines{"first: update A (150, 120)", "first: clear"}));
    EXPECT_EQ(surface->item(), std::nullopt);
    dragTo(midClip);
    release(midClip);
    EXPECT_EQ(log.size(), 2u) << "a press off the tiles drags nothing";
    EXPECT_EQ(buttonPresses, 0) << "the press went to the surface";
}

TEST_F(EditorDragSurfaceTest, DestroyingTheSurfaceMidDragStopsItsTimer) {
    startDraggingA();
    // Destruction stops the timer without any callback: the log keeps its single update and gains
    // no clear, even after a second's worth of ticks.
    surface.reset();
    EXPECT_EQ(timers(), 0u);
    env.fastForwardBy(seconds(1));
    EXPECT_EQ(log, Lines{"first: update A (150, 120)"});
}

}  // namespace
}  // namespace quorvane
