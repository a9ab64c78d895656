/*
 * Checks how the simulated window server orders windows and hands out key and main status, and how
 * closing, event monitors, saved frames and minimum sizes behave. Tests make windows with document
 * or shelfPanel, change the application's activity through application() or host, and read window
 * state or a delegate's list of calls, whose order shows which notice came first. Window
 * rectangles count from the bottom left, while the server's hit test counts from the top left. No
 * test here runs a loop: effects are expected as soon as a call returns.
 */
#include <gtest/gtest.h>

#include "sim/WindowServerFixture.h"

namespace quorvane::sim::test {
namespace {

namespace style = platform::windowStyle;

class RecordingWindowDelegate final : public platform::WindowDelegate {
  public:
    bool windowShouldClose(platform::Window&) override {
        calls.push_back("shouldClose");
        return allowClose;
    }
    void windowWillClose(platform::Window&) override { calls.push_back("willClose"); }
    void windowDidBecomeKey(platform::Window&) override { calls.push_back("becameKey"); }
    void windowDidResignKey(platform::Window&) override { calls.push_back("resignedKey"); }
    void cancelOperation(platform::Window&) override { calls.push_back("cancel"); }

    std::vector<std::string> calls;
    bool allowClose = true;
};

class WindowFocusTest : public WindowServerTest {
  protected:
    std::shared_ptr<platform::Window> document(Rect frame = Rect(100, 100, 400, 300)) {
        // The rectangle is taken as the content's, and the title bar is added to its height:
        // content 300 high gives a window frame 328 high.
        return ui().makeWindow(frame, style::titled | style::closable,
                               platform::BackingStore::buffered,
                               platform::WindowCreation::deferred);
    }

    // Set up the way a shelf sets up its panel.
    std::shared_ptr<platform::Panel> shelfPanel() {
        auto panel =
            ui().makePanel(Rect(1200, 900, 120, 78), style::nonactivatingPanel,
                           platform::BackingStore::buffered, platform::WindowCreation::deferred);
        panel->setLevel(platform::windowLevel::popUpMenu);
        // Comes after the level is set and must not lower it: a test below expects popUpMenu to
        // remain.
        panel->setFloatingPanel(true);
        panel->setHidesOnDeactivate(false);
        panel->setReleasedWhenClosed(false);
        panel->setCanBecomeKeyWindow(true);
        // Being key but not main lets the panel take the keyboard while a document stays main, and
        // the main window is the one that gets key status back when the panel goes.
        panel->setCanBecomeMainWindow(false);
        panel->setDelegate(panelDelegate);
        return panel;
    }

    std::shared_ptr<RecordingWindowDelegate> panelDelegate =
        std::make_shared<RecordingWindowDelegate>();
};

TEST_F(WindowFocusTest, WindowsAreOrderedByLevelThenRecency) {
    auto back = document(Rect(0, 0, 500, 500));
    auto floating =
        ui().makePanel(Rect(0, 0, 500, 500), style::titled, platform::BackingStore::buffered,
                       platform::WindowCreation::deferred);
    floating->setFloatingPanel(true);
    auto front = document(Rect(0, 0, 500, 500));
    // The windows are ordered front as back, floating, front, panel. Recency alone would give
    // panel, front, floating, back; the expected list differs because the floating level outranks
    // that of front.
    back->orderFront();
    floating->orderFront();
    front->orderFront();
    auto panel = shelfPanel();
    panel->orderFront();

    std::vector<std::uint64_t> order;
    for (const WindowEntry& entry : server().windowsFrontToBack()) {
        order.push_back(entry.number);
    }
    EXPECT_EQ(order, (std::vector<std::uint64_t>{panel->ref().id, floating->ref().id,
                                                 front->ref().id, back->ref().id}));
    // The panel and the floating window keep places 0 and 1, so the most recent ordinary window
    // lands at index 2.
    back->orderFront();
    EXPECT_EQ(server().windowsFrontToBack()[2].number, back->ref().id)
        << "ordering front changes recency within the level only";

    // Global (top-left) (10, 600) lies in the three large windows; the floating one wins.
    ASSERT_TRUE(server().windowAt({10, 600}));
    EXPECT_EQ(server().windowAt({10, 600})->number, floating->ref().id);
    // A window that ignores the mouse is passed over by the hit test, which falls to the next one
    // below: back, since it was ordered front last.
    floating->setIgnoresMouseEvents(true);
    EXPECT_EQ(server().windowAt({10, 600})->number, back->ref().id);
    EXPECT_EQ(server().windowAt({10, 600})->owner, 4242);
}

TEST_F(WindowFocusTest, ANonactivatingPanelBecomesKeyWithoutActivatingTheApplication) {
    auto panel = shelfPanel();
    EXPECT_EQ(panel->level(), platform::windowLevel::popUpMenu) << "floating keeps a higher level";
    panel->makeKeyAndOrderFront();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->isKeyWindow());
    EXPECT_FALSE(panel->isMainWindow());
    EXPECT_FALSE(application().isActive());
    EXPECT_EQ(host.activationRequests, 0);
    EXPECT_EQ(panelDelegate->calls, std::vector<std::string>{"becameKey"});
    EXPECT_EQ(application().keyWindow(), panel);
}

TEST_F(WindowFocusTest, AnOrdinaryWindowBecomesKeyOnlyOnceTheApplicationIsActive) {
    auto window = document();
    // The wish for key status is kept: while the application is inactive the window is merely
    // shown, and the activation below makes it key without a second call.
    window->makeKeyAndOrderFront();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isKeyWindow());
    application().activateIgnoringOtherApps(true);
    EXPECT_EQ(host.activationRequests, 1);
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_TRUE(window->isMainWindow());
    application().activateIgnoringOtherApps(false);
    EXPECT_EQ(host.activationRequests, 1) << "already active";
}

TEST_F(WindowFocusTest, KeyStatusMovesOnAndBack) {
    application().activateIgnoringOtherApps(true);
    auto editor = document();
    auto editorDelegate = std::make_shared<RecordingWindowDelegate>();
    editor->setDelegate(editorDelegate);
    editor->makeKeyAndOrderFront();
    auto panel = shelfPanel();
    panel->makeKeyAndOrderFront();
    EXPECT_EQ(editorDelegate->calls, (std::vector<std::string>{"becameKey", "resignedKey"}));
    EXPECT_TRUE(editor->isMainWindow()) << "a panel that cannot be main leaves the main window";

    panel->orderOut();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panelDelegate->calls, (std::vector<std::string>{"becameKey", "resignedKey"}));
    EXPECT_TRUE(editor->isKeyWindow()) << "the main window takes key status back";

    // Deactivation takes key status but not visibility from a document, and reactivation gives key
    // status back with no call on the window.
    host.setActive(false);
    EXPECT_FALSE(editor->isKeyWindow());
    EXPECT_TRUE(editor->isVisible()) << "documents stay when the application goes to the back";
    host.setActive(true);
    EXPECT_TRUE(editor->isKeyWindow());
}

TEST_F(WindowFocusTest, AnotherApplicationTakesKeyStatusFromThePanel) {
    auto panel = shelfPanel();
    // Closes itself when it stops being key, as the shelf's panel does.
    struct ClosingDelegate final : platform::WindowDelegate {
        // The window is ordered out from inside the notice of lost key status, so it has to bear
        // being changed while it is still reporting.
        void windowDidResignKey(platform::Window& window) override { window.orderOut(); }
    };
    auto closing = std::make_shared<ClosingDelegate>();
    panel->setDelegate(closing);
    panel->makeKeyAndOrderFront();
    server().focus().keyTakenByOtherApplication();
    EXPECT_FALSE(panel->isKeyWindow());
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(WindowFocusTest, PanelsHideWhileTheApplicationIsInTheBackUnlessTold) {
    application().activateIgnoringOtherApps(true);
    auto hiding =
        ui().makePanel(Rect(0, 0, 100, 100), style::titled, platform::BackingStore::buffered,
                       platform::WindowCreation::deferred);
    auto staying = shelfPanel();
    // Hiding on deactivation is the default of a panel, which shelfPanel turns off. The hidden
    // panel returns on reactivation without another orderFront.
    EXPECT_TRUE(hiding->hidesOnDeactivate());
    hiding->orderFront();
    staying->orderFront();
    host.setActive(false);
    EXPECT_FALSE(hiding->isVisible());
    EXPECT_TRUE(staying->isVisible());
    host.setActive(true);
    EXPECT_TRUE(hiding->isVisible());
}

TEST_F(WindowFocusTest, EscapeRunsCancelOperationUnlessALocalMonitorSwallowsIt) {
    auto panel = shelfPanel();
    panel->makeKeyAndOrderFront();
    // Drops the "becameKey" recorded above, so the lists compared below hold only what the key
    // events caused.
    panelDelegate->calls.clear();
    application().sendEvent(keyDown(platform::keyCode::escape, "\x1b"));
    EXPECT_EQ(panelDelegate->calls, std::vector<std::string>{"cancel"});

    std::vector<std::uint16_t> seen;
    const auto token = system.eventMonitors().addLocalMonitor(
        platform::eventMask::keyDown | platform::eventMask::leftMouseDown,
        [&seen](
            const platform::ApplicationEvent& event) -> std::optional<platform::ApplicationEvent> {
            // Noted before deciding, so `seen` also holds the swallowed escape. An empty return
            // ends the event; returning the event lets it go on.
            seen.push_back(event.keyCode);
            if (event.keyCode == platform::keyCode::escape) {
                return std::nullopt;
            }
            return event;
        });
    // sendEvent's answer follows the monitor: false for the swallowed escape, true for key code 0,
    // which is passed on. The single "cancel" in the list is from the escape sent before the
    // monitor was added.
    EXPECT_FALSE(application().sendEvent(keyDown(platform::keyCode::escape, "\x1b")));
    EXPECT_TRUE(application().sendEvent(keyDown(0, "a")));
    EXPECT_EQ(panelDelegate->calls, std::vector<std::string>{"cancel"}) << "swallowed";
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{platform::keyCode::escape, 0}));

    // Ordering out leaves the monitor in place until it is removed.
    panel->orderOut();
    application().sendEvent(keyDown(0, "b"));
    // Two key events before and "b" now make 3; once the monitor is removed, "c" must leave the
    // count there.
    EXPECT_EQ(seen.size(), 3u);
    system.eventMonitors().removeMonitor(token);
    application().sendEvent(keyDown(0, "c"));
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(WindowFocusTest, MonitorsSeeOnlyTheEventsOfTheirMaskAndSide) {
    int local = 0;
    int global = 0;
    system.eventMonitors().addLocalMonitor(platform::eventMask::rightMouseDown,
                                           [&local](const platform::ApplicationEvent& event) {
                                               ++local;
                                               return std::optional(event);
                                           });
    system.eventMonitors().addGlobalMonitor(
        platform::eventMask::leftMouseDown | platform::eventMask::rightMouseDown |
            platform::eventMask::otherMouseDown,
        [&global](const platform::ApplicationEvent&) { ++global; });
    // The left click is outside the local mask and the right click inside it, so `local` ends at
    // 1. Both are in the global mask, yet sendEvent does not run global monitors.
    application().sendEvent(event(platform::EventType::leftMouseDown, nullptr));
    application().sendEvent(event(platform::EventType::rightMouseDown, nullptr));
    EXPECT_EQ(local, 1);
    EXPECT_EQ(global, 0) << "global monitors never see this application's own events";
    system.eventMonitors().runGlobalMonitors(event(platform::EventType::otherMouseDown, nullptr));
    system.eventMonitors().runGlobalMonitors(event(platform::EventType::keyDown, nullptr));
    EXPECT_EQ(global, 1);
    EXPECT_EQ(local, 1);
}

TEST_F(WindowFocusTest, ClosingAsksTheDelegateAndReleasesUnlessTold) {
    application().activateIgnoringOtherApps(true);
    auto window = document();
    auto delegate = std::make_shared<RecordingWindowDelegate>();
    window->setDelegate(delegate);
    window->makeKeyAndOrderFront();
    delegate->allowClose = false;
    // This request is refused and leaves the first "shouldClose". The second one is granted, and
    // "willClose" then comes before "resignedKey": the delegate hears of the close while the
    // window is still key.
    window->performClose();
    EXPECT_TRUE(window->isVisible());
    delegate->allowClose = true;
    window->performClose();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"becameKey", "shouldClose", "shouldClose",
                                                         "willClose", "resignedKey"}));
    EXPECT_THROW(window->makeKeyAndOrderFront(), std::logic_error) << "released when closed";
    EXPECT_TRUE(application().windows().empty());

    auto panel = shelfPanel();
    panel->orderFront();
    panel->performClose();
    EXPECT_TRUE(panel->isVisible()) << "a window without a close button is not closed by it";

    auto kept = document();
    kept->setReleasedWhenClosed(false);
    kept->makeKeyAndOrderFront();
    // With releasing turned off the window can be shown again after a close, unlike the one above,
    // which throws.
    kept->close();
    kept->makeKeyAndOrderFront();
    EXPECT_TRUE(kept->isVisible());
    EXPECT_TRUE(kept->isKeyWindow());
}

TEST_F(WindowFocusTest, AnAutosavedFrameComesBackAndFollowsChanges) {
    host.savedFrames["LayoutEditor"] = Rect(50, 60, 610, 508);
    auto window = document();
    // Setting the name is what loads the saved frame, in place of the one document gave.
    window->setFrameAutosaveName("LayoutEditor");
    EXPECT_EQ(window->frame(), Rect(50, 60, 610, 508));
    window->setContentSize({700, 500});
    // Content 500 high and a title bar of 28 make 528. The origin 50, 60 stays, so here the top
    // edge moves. The new frame is saved under the name at once.
    EXPECT_EQ(host.savedFrames["LayoutEditor"], Rect(50, 60, 700, 528));
    window->center();
    EXPECT_EQ(window->frame(), Rect(514, 377, 700, 528));
    EXPECT_EQ(window->screen()->displayID, 1u);
}

// A window the user may not make smaller than its content needs (the layout editor's) keeps that
// size whatever frame it is given; a frame that grows keeps its top edge where it was asked.
TEST_F(WindowFocusTest, AMinimumContentSizeHoldsAgainstSmallerFramesAndContentSizes) {
    auto window = document(Rect(100, 300, 400, 300));
    ASSERT_EQ(window->frame(), Rect(100, 300, 400, 328)) << "with its title bar";
    // The top edge is at 300 + 328 = 628. The minimum of 425 plus the title bar's 28 makes 453, so
    // y becomes 628 - 453 = 175.
    window->setContentMinSize({470, 425});
    EXPECT_EQ(window->contentMinSize(), (Size{470, 425}));
    EXPECT_EQ(window->frame(), Rect(100, 175, 470, 453)) << "grown at once, the top edge kept";

    // The top edge asked for is 400 + 100 = 500. The height is held at 453, so y becomes 47
    // instead of 400.
    window->setFrame(Rect(50, 400, 200, 100), true);
    EXPECT_EQ(window->frame(), Rect(50, 47, 470, 453));
    EXPECT_EQ(window->contentRectForFrameRect(window->frame()).size(), (Size{470, 425}));

    // Each side is held on its own: 200 rises to 425 while 600 stays, and below 300 rises to 470
    // while 500 stays.
    window->setContentSize({600, 200});
    EXPECT_EQ(window->contentRectForFrameRect(window->frame()).size(), (Size{600, 425}))
        << "only the side that is too small grows";
    window->setContentSize({300, 500});
    EXPECT_EQ(window->contentRectForFrameRect(window->frame()).size(), (Size{470, 500}));

    window->setFrame(Rect(10, 20, 700, 600), true);
    EXPECT_EQ(window->frame(), Rect(10, 20, 700, 600)) << "a larger frame is taken as it is";
    EXPECT_EQ(window->contentView()->frame().size(), (Size{700, 572}));
}

}  // namespace
}  // namespace quorvane::sim::test
