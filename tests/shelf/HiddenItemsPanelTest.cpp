/*
 * Drives the hidden items panel on a simulated desktop in virtual time and checks its frame, key
 * status, event monitors and callbacks. The fixture starts a desktop, creates one panel on it and
 * presents items with callbacks that append to a shared log, so a test reads the order of
 * dismissals and picks from that log. Input goes through the simulated user or pointer, and the
 * loop then runs until idle before anything is checked. Two coordinate systems meet here: window
 * frames count y upwards from the bottom, while clicks and reported element frames count it down
 * from the top.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shelf/HiddenItemsPanel.h"
#include "shelf/ShelfDesktopFixture.h"
#include "sim/input/Keyboard.h"
#include "sim/windows/SimEventMonitors.h"

namespace quorvane::test {
namespace {

// Holds the panel under test and what its callbacks reported. The members are public because the
// click cases are plain lambdas that receive the fixture by reference, which protected access
// would not allow.
class HiddenItemsPanelTest : public ShelfDesktopTest {
  public:
    void stopApplication() override {
        // Both panels were made from the running platform, so they are let go together when the
        // application stops.
        panel.reset();
        other.reset();
    }

    // The desktop has to be started first: the panel is created from the platform() that belongs
    // to it. Calling this again replaces the panel, which lets one test run a table of cases on
    // different desktops.
    void startPanel(const std::string& json = shelfDesktopJson()) {
        start(json);
        panel = HiddenItemsPanel::create({platform(), strings});
    }
    // Presents the items with callbacks that write into `log`.
    void present(std::vector<NativeMenuItem> listed, ShelfLoading loading = ShelfLoading::finished,
                 std::optional<std::string> message = std::nullopt, std::string tag = "") {
        // The callbacks outlive this call, so each captures its own copy of `tag`. With distinct
        // tags the log tells which presentation's callbacks were kept: after presenting "first "
        // and then "second ", a close must log "second dismiss".
        panel->present(
            std::move(listed), loading, std::move(message), toggle,
            [this, tag](const NativeMenuItem& picked, Point at) {
                log.push_back(tag + "select " + picked.id);
                pickedAt = at;
            },
            [this, tag] { log.push_back(tag + "dismiss"); });
        env.runUntilIdle();
    }

    platform::Panel& window() const { return panel->panel().window(); }
    sim::SimEventMonitors& monitors() { return desktop().windowSystem().eventMonitors(); }
    // Local and global monitors are added together, so a shown panel counts 2 and a closed one 0.
    // A test that adds a monitor of its own would raise this count.
    std::size_t monitorCount() {
        return monitors().localMonitorCount() + monitors().globalMonitorCount();
    }
    void typeKey(std::string_view name) {
        user().typeKey(*sim::Keyboard::combination(name));
        env.runUntilIdle();
    }
    // A screen point as a global one (top-left origin) of the one display.
    Point global(Point screen) { return {screen.x, 1117 - screen.y}; }

    // Another non-activating panel of this application, which takes key status when shown.
    void makeOtherPanelKey() {
        // The frame is in screen coordinates: x from 100 to 300 and y from 100 to 200 above the
        // bottom edge. The click case for another window relies on it, since its point (150, 150)
        // must fall inside.
        other = platform().userInterface.makePanel(
            Rect(100, 100, 200, 100), platform::windowStyle::nonactivatingPanel,
            platform::BackingStore::buffered, platform::WindowCreation::deferred);
        other->setCanBecomeKeyWindow(true);
        other->makeKeyAndOrderFront();
        env.runUntilIdle();
    }

    std::shared_ptr<HiddenItemsPanel> panel;
    std::shared_ptr<platform::Panel> other;
    std::vector<std::string> log;
    // Stays empty until a pick is reported, so that no pick can be told from a pick at the origin.
    std::optional<Point> pickedAt;
};

// One desktop and item count with the frame they should give. The frame is a function because the
// toggle's position is known only once that case's desktop has started.
struct PlacementCase {
    std::string name;
    std::string desktop;
    int count;
    // The expected frame, from the toggle's frame in screen coordinates.
    std::function<Rect(const Rect& toggle)> frame;
    bool scrolls = false;
};

TEST_F(HiddenItemsPanelTest, HangsUnderTheToggleInsideTheVisibleFrame) {
    // The display's visible frame, inset by 8, ends at y = 1117 - 24 - 8 = 1085.
    const PlacementCase cases[] = {
        {"no items: centred under the toggle", shelfDesktopJson(), 0,
         [](const Rect& t) { return Rect(t.midX() - 124, 1085 - 78, 248, 78); }},
        {"nine items in eight columns", shelfDesktopJson(), 9,
         [](const Rect& t) { return Rect(t.midX() - 193, 1085 - 110, 386, 110); }},
        {"at the right screen edge: shifted left to end 8 inside", shelfDesktopJson(1728, 1117, 0),
         9, [](const Rect&) { return Rect(1720 - 386, 1085 - 110, 386, 110); }},
        {"near the left screen edge: shifted right to start 8 inside",
         shelfDesktopJson(1728, 1117, 1540), 9,
         [](const Rect&) { return Rect(8, 1085 - 110, 386, 110); }},
        {"taller than the room under the toggle: cut to it, down to the bottom inset",
         shelfDesktopJson(1728, 300, 700), 60,
         [](const Rect& t) { return Rect(t.midX() - 193, 8, 386, 300 - 24 - 16); }, true},
    };
    // Worked through for the 300-point display: the top limit is 300 - 24 - 8 = 268 and the bottom
    // inset is 8, which leaves a height of 260 for sixty items, so this case alone expects a
    // scroller. At the right edge the limit is 1728 - 8 = 1720, which puts the left side at 1720 -
    // 386 = 1334.
    for (const PlacementCase& c : cases) {
        startPanel(c.desktop);
        present(items(c.count));
        EXPECT_EQ(window().frame(), c.frame(toggleScreenFrame())) << c.name;
        EXPECT_TRUE(panel->isVisible()) << c.name;
        // Relies on the scroll view being the first subview of the content view; putting another
        // view before it makes this cast yield null.
        const auto scroll = std::dynamic_pointer_cast<platform::ScrollView>(
            window().contentView()->subviews().at(0));
        EXPECT_EQ(scroll->hasVerticalScroller(), c.scrolls) << c.name;
    }
}

// The window's settings are read before anything is presented, so they have to be in place from
// creation. Key status is checked after presenting, together with the application staying
// inactive: the panel takes the keyboard without bringing the application forward.
TEST_F(HiddenItemsPanelTest, IsSetUpAsAKeyButNeverMainFloatingPanel) {
    startPanel();
    EXPECT_EQ(window().level(), platform::windowLevel::popUpMenu);
    EXPECT_EQ(window().styleMask(), platform::windowStyle::nonactivatingPanel);
    EXPECT_TRUE(window().isFloatingPanel());
    EXPECT_FALSE(window().hidesOnDeactivate());
    EXPECT_TRUE(window().canBecomeKeyWindow());
    EXPECT_FALSE(window().canBecomeMainWindow());
    EXPECT_EQ(window().collectionBehavior(), 265u);
    EXPECT_EQ(window().accessibilityIdentifier(), "Quorvane.hiddenItemsPanel");
    EXPECT_EQ(window().accessibilityLabel(), "Hidden Items");
    present(items(2));
    EXPECT_TRUE(window().isKeyWindow());
    EXPECT_FALSE(platform().application.isActive()) << "the application is not activated";
}

// Presenting while the panel is open replaces content and callbacks but keeps the opening: the
// monitors stay at two and the first callbacks are never told of a dismissal. The second close()
// finds nothing open and logs nothing, and a later presentation counts as a new opening with a
// dismissal of its own.
TEST_F(HiddenItemsPanelTest, RefreshesAShownPanelAndDismissesOncePerOpening) {
    startPanel();
    present(items(2), ShelfLoading::inProgress, std::nullopt, "first ");
    EXPECT_EQ(monitorCount(), 2u);
    EXPECT_TRUE(user().frameOf("Quorvane.hiddenItemsStatus"));

    present(items(9), ShelfLoading::finished, std::nullopt, "second ");
    EXPECT_EQ(monitorCount(), 2u) << "a refresh installs no second pair";
    EXPECT_EQ(window().frame().width, 386);
    EXPECT_FALSE(user().frameOf("Quorvane.hiddenItemsStatus")) << "the content was rebuilt";
    EXPECT_TRUE(user().frameOf("Quorvane.hiddenItem.id-8"));

    panel->close();
    panel->close();
    EXPECT_EQ(log, std::vector<std::string>{"second dismiss"});
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(monitorCount(), 0u);

    present(items(1), ShelfLoading::finished, std::nullopt, "third ");
    EXPECT_EQ(monitorCount(), 2u) << "a new opening installs them again";
    panel->close();
    EXPECT_EQ(log, (std::vector<std::string>{"second dismiss", "third dismiss"}));
}

TEST_F(HiddenItemsPanelTest, WithoutTheToggleOnScreenPresentsNothing) {
    startPanel();
    // Hiding the status item takes away the frame the panel would hang from. Presenting must then
    // leave no monitors behind, because no dismissal would follow to remove them.
    toggle->setVisible(false);
    env.runUntilIdle();
    present(items(2));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(monitorCount(), 0u);
    panel->close();
    EXPECT_TRUE(log.empty()) << "a panel that was not shown is not dismissed";
}

TEST_F(HiddenItemsPanelTest, EscapeClosesThePanelAndReachesNothingElse) {
    startPanel();
    present(items(2));
    std::vector<std::uint16_t> seenAfterPanel;
    // Added after the panel's own monitor, so it receives what that one passes on. It returns the
    // event unchanged and records key code 0 for "a"; an escape in the list would mean that the
    // panel had let it through.
    const auto token = platform().eventMonitors.addLocalMonitor(
        platform::eventMask::keyDown, [&](const platform::ApplicationEvent& event) {
            seenAfterPanel.push_back(event.keyCode);
            return std::optional(event);
        });
    typeKey("a");
    EXPECT_TRUE(panel->isVisible()) << "another key leaves it open";
    typeKey("escape");
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(log, std::vector<std::string>{"dismiss"});
    EXPECT_EQ(seenAfterPanel, std::vector<std::uint16_t>{0}) << "only the 'a' went on";
    platform().eventMonitors.removeMonitor(token);
}

TEST_F(HiddenItemsPanelTest, EscapeWhileKeyWithoutTheMonitorStillDismisses) {
    startPanel();
    present(items(2));
    // Calls the window's cancel path directly, with no key event for the monitor to take, so this
    // route has to close the panel and report the dismissal by itself.
    panel->cancelOperation(window());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(log, std::vector<std::string>{"dismiss"});
}

// One click and whether the panel survives it. The click receives the fixture, so a case can
// prepare more windows first.
struct ClickCase {
    std::string name;
    std::function<void(HiddenItemsPanelTest&)> click;
    bool staysOpen;
};

TEST_F(HiddenItemsPanelTest, AClickOutsideClosesItButOneOnTheToggleDoesNot) {
    const ClickCase cases[] = {
        {"on another application's window",
         [](HiddenItemsPanelTest& t) {
             t.user().click(Point{400, 500});
         },
         false},
        {"on the blank menu bar, which takes no key status",
         [](HiddenItemsPanelTest& t) {
             t.user().click(Point{600, 12});
         },
         false},
        {"with the right button elsewhere",
         [](HiddenItemsPanelTest& t) {
             t.user().click(Point{400, 500}, sim::DesktopUser::Click::right);
         },
         false},
        {"on another window of this application",
         [](HiddenItemsPanelTest& t) {
             // Making the other panel key can already dismiss the first presentation. The log is
             // therefore emptied and the panel presented again, so that the one "dismiss" expected
             // below comes from the click.
             t.makeOtherPanelKey();
             t.log.clear();
             t.present(t.items(2));
             t.user().click(Point{150, 1117 - 150});
         },
         false},
        {"inside the panel, beside its buttons",
         [](HiddenItemsPanelTest& t) {
             // The panel's frame is in screen coordinates and the click wants a global point,
             // hence the conversion. Six points in from the left edge is still inside the panel
             // but beside its buttons.
             const Rect frame = t.window().frame();
             t.user().click(t.global({frame.x + 6, frame.midY()}));
         },
         true},
        {"on the toggle: its own action decides",
         [](HiddenItemsPanelTest& t) { t.user().click("Toggle"); }, true},
    };
    for (const ClickCase& c : cases) {
        startPanel();
        present(items(2));
        c.click(*this);
        env.runUntilIdle();
        EXPECT_EQ(panel->isVisible(), c.staysOpen) << c.name;
        EXPECT_EQ(log,
                  c.staysOpen ? std::vector<std::string>{} : std::vector<std::string>{"dismiss"})
            << c.name;
        log.clear();
    }
    EXPECT_EQ(toggleClicks, 1) << "the click on the toggle reached it";
}

// Goes through the same loss of key status twice, with the pointer first on the toggle and then
// away from it. On the toggle the panel must stay, because closing it here would let the toggle's
// own action open it again.
TEST_F(HiddenItemsPanelTest, LosingKeyStatusClosesItUnlessThePointerIsOnTheToggle) {
    startPanel();
    present(items(2));
    world().movePointer(global(toggleScreenFrame().center()));
    makeOtherPanelKey();
    EXPECT_FALSE(window().isKeyWindow());
    EXPECT_TRUE(panel->isVisible()) << "the toggle decides";

    // The first half leaves the panel open, so it is closed by hand and its dismissal dropped from
    // the log. The second half then starts from a fresh opening that holds key status.
    panel->close();
    log.clear();
    other.reset();
    present(items(2));
    ASSERT_TRUE(window().isKeyWindow());
    world().movePointer({600, 700});
    makeOtherPanelKey();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(log, std::vector<std::string>{"dismiss"});
}

TEST_F(HiddenItemsPanelTest, AGoneToggleNoLongerKeepsThePanelOpen) {
    startPanel();
    present(items(2));
    // Taken before the status item is removed, while the toggle still has a frame. The pointer
    // then rests on the very spot that kept the panel open in the test above, so only the missing
    // toggle can explain the different result.
    const Point where = global(toggleScreenFrame().center());
    platform().statusBar.removeStatusItem(toggle);
    env.runUntilIdle();
    world().movePointer(where);
    makeOtherPanelKey();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(log, std::vector<std::string>{"dismiss"});
}

TEST_F(HiddenItemsPanelTest, APickClosesThePanelThenReportsTheItemUnderItsButton) {
    startPanel();
    present(items(9));
    // Read before the click, since the pick closes the panel and its buttons go with it. The frame
    // counts y downwards: a button whose lower edge is at 100 gives a pick point at 1117 - 100 - 3
    // = 1014.
    const Rect button = *user().frameOf("Quorvane.hiddenItem.id-4");
    user().click("Quorvane.hiddenItem.id-4");
    env.runUntilIdle();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(log, (std::vector<std::string>{"dismiss", "select id-4"}));
    ASSERT_TRUE(pickedAt);
    EXPECT_EQ(*pickedAt, (Point{button.x, 1117 - button.maxY() - 3}))
        << "3 points under the button's left edge, in screen coordinates";
    EXPECT_EQ(monitorCount(), 0u);
}

TEST_F(HiddenItemsPanelTest, IgnoresAButtonWhoseTagIsNoListedItem) {
    startPanel();
    present(items(2));
    // Tags are positions in the presented list, so two items make 0 and 1 valid. The values tried
    // are one below the range, the first one past its end and one far outside; each must leave the
    // panel open and report nothing.
    for (const std::int64_t tag : {-1, 2, 99}) {
        auto stray = platform().userInterface.makeButton("");
        stray->setTag(tag);
        panel->selectItem(*stray);
        EXPECT_TRUE(panel->isVisible()) << tag;
    }
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace quorvane::test
