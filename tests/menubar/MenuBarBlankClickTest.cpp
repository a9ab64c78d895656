/*
 * Drives the watcher for clicks on empty menu bar space against a simulated desktop and checks
 * when it calls its reveal action. The fixture builds the desktop from a scenario, wraps its
 * accessibility interface in a counter, and hands both to the watcher. Simulated mouse events then
 * go in, the task loop runs, and each reveal lands in a vector with its start time. Checks and
 * retries are queued on that loop, so a test has to run it or move its clock before reading the
 * results.
 */
#include "menubar/MenuBarBlankClick.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/TaskEnvironment.h"
#include "menubar/SampleScenarios.h"
#include "sim/Desktop.h"
#include "support/ForwardingAccessibility.h"

namespace quorvane::test {
namespace {

using platform::MouseButton;
namespace flags = platform::eventFlags;

// A display 1440 wide, and a second one right of it placed 300 points lower.
const std::string loweredSecondDisplay = R"({
  "screens": [
    { "name": "Primary", "frame": [0, 0, 1440, 900] },
    { "name": "Lower", "frame": [1440, 300, 1920, 1080] }
  ],
  "applications": [
    { "pid": 310, "name": "Finder", "bundleIdentifier": "com.apple.finder", "frontmost": true,
      "menus": ["", "Finder", "File"] }
  ]
})";

// Counts the hit tests asked for, so that a test sees which clicks were looked into at all.
class HitTestCounter : public ForwardingAccessibility {
  public:
    using ForwardingAccessibility::ForwardingAccessibility;
    std::expected<platform::AXElement, platform::AXError> copyElementAtPosition(
        const platform::AXElement& element, float x, float y) override {
        ++hitTests;
        return ForwardingAccessibility::copyElementAtPosition(element, x, y);
    }
    int hitTests = 0;
};

class BlankClickTest : public testing::Test {
  protected:
    void SetUp() override { start(sampleScenario("laptop").dump()); }
    // Takes things down in reverse order of creation: the watcher was given the counter, and the
    // counter wraps an interface that came from the desktop.
    void TearDown() override {
        blankClick.reset();
        accessibility.reset();
        desktop.reset();
    }

    // SetUp has already started the laptop scenario, so a test that calls this again replaces
    // everything. The old objects are released first, in the same order as in TearDown.
    void start(const std::string& scenario) {
        blankClick.reset();
        accessibility.reset();
        desktop.reset();
        sim::Desktop::Options options;
        options.processIdentifier = ownPid;
        desktop =
            std::make_unique<sim::Desktop>(env.loop(), sim::Scenario::parse(scenario), options);
        accessibility = std::make_unique<HitTestCounter>(desktop->accessibility());
        blankClick = MenuBarBlankClick::create({env.loop(), *accessibility, desktop->inputEvents(),
                                                desktop->screens(), desktop->statusBar()});
        env.runUntilIdle();
    }
    // The action keeps a reference to the vector, so the vector must outlive every reveal that can
    // still arrive.
    MenuBarBlankClick::Reveal recorder(std::vector<double>& into) {
        return [&into](double startedAt) { into.push_back(startedAt); };
    }
    void watch() {
        blankClick->start(recorder(reveals));
        ASSERT_TRUE(blankClick->isWatching());
    }
    sim::World& world() { return desktop->world(); }
    Point centreOf(std::string_view name) {
        world().layoutIfNeeded();
        return world().findItem(name).value().frame.center();
    }
    // The simulated clock in seconds, to be compared with the start time a reveal receives.
    double uptime() { return toSeconds(env.now().time_since_epoch()); }

    TaskEnvironment env;
    std::unique_ptr<sim::Desktop> desktop;
    std::unique_ptr<HitTestCounter> accessibility;
    std::shared_ptr<MenuBarBlankClick> blankClick;
    std::vector<double> reveals;
};

// The defaults describe a plain left click that reveals nothing, so a case expecting silence names
// only what sets it apart.
struct ClickCase {
    std::string name;
    Point press;
    Point release;
    platform::EventFlags pressFlags = 0;
    platform::EventFlags releaseFlags = 0;
    MouseButton button = MouseButton::left;
    bool reveals = false;
    friend void PrintTo(const ClickCase& c, std::ostream* out) { *out << c.name; }
};

class BlankClickCases : public BlankClickTest, public testing::WithParamInterface<ClickCase> {};

// The laptop's menu bar: Finder's menus end near x 400, the camera housing covers 764 to 964
// and makes the strip 32 points tall (the status bar is 24), the extras start right of it.
TEST_P(BlankClickCases, OnlyPlainClicksOnBlankMenuBarReveal) {
    const ClickCase& c = GetParam();
    watch();
    // Case values are built before any desktop exists, so an item's position cannot be written
    // into them; a negative x is looked up here instead.
    const auto at = [&](Point p) { return p.x < 0 ? centreOf("com.apple.menuextra.wifi") : p; };
    world().mouseDown(at(c.press), c.pressFlags, c.button);
    // The release may stray a little. Four points sideways still reveals, while 3 across and 3
    // down, about 4.24 in a straight line, does not, although neither axis alone exceeds 3.
    world().mouseUp(at(c.release), c.releaseFlags, c.button);
    env.runUntilIdle();
    EXPECT_EQ(reveals.size(), c.reveals ? 1u : 0u);
}

// x −1 stands for the Wi-Fi extra's centre.
INSTANTIATE_TEST_SUITE_P(
    Laptop, BlankClickCases,
    testing::Values(
        ClickCase{"blankBesideTheMenus", {600, 10}, {600, 10}, 0, 0, MouseButton::left, true},
        ClickCase{"stripBelowTheHousingUsesTheSafeArea",
                  {600, 28},
                  {600, 28},
                  0,
                  0,
                  MouseButton::left,
                  true},
        ClickCase{"belowTheStrip", {600, 40}, {600, 40}}, ClickCase{"onAnExtra", {-1, 0}, {-1, 0}},
        ClickCase{"onAnApplicationMenu", {60, 10}, {60, 10}},
        ClickCase{"commandHeld", {600, 10}, {600, 10}, flags::command, flags::command},
        ClickCase{"commandPressedFirst", {600, 10}, {600, 10}, flags::command, 0},
        ClickCase{"shiftAtRelease", {600, 10}, {600, 10}, 0, flags::shift},
        ClickCase{"rightButton", {600, 10}, {600, 10}, 0, 0, MouseButton::right},
        ClickCase{"releasedFourPointsAway", {600, 10}, {604, 10}, 0, 0, MouseButton::left, true},
        ClickCase{"draggedFurther", {600, 10}, {603, 13}}),
    [](const auto& named) { return named.param.name; });

TEST_F(BlankClickTest, EachDisplayHasItsOwnStrip) {
    start(loweredSecondDisplay);
    watch();
    // Clicks outside every strip are not even looked into.
    struct {
        Point point;
        bool inStrip;
    } const cases[] = {
        {{2000, 310}, true},   // the lower display's strip, by its own frame
        {{2000, 330}, false},  // below it
        {{2000, 290}, false},  // just above the lower display
        {{1000, 10}, true},    // the primary's
        {{1000, 310}, false},  // the primary at the lower display's strip height
        {{1500, 10}, false},   // above the lower display: no display there
    };
    for (const auto& c : cases) {
        reveals.clear();
        // The counter adds up over clicks, so it starts at zero for each case; one click in a
        // strip must cost exactly one hit test.
        accessibility->hitTests = 0;
        world().click(c.point);
        // A full second leaves room for a delayed retry, so a late reveal or a second hit test
        // would be noticed as well.
        env.fastForwardBy(seconds(1));
        EXPECT_EQ(reveals.size(), c.inStrip ? 1u : 0u) << c.point;
        EXPECT_EQ(accessibility->hitTests, c.inStrip ? 1 : 0) << c.point;
    }
}

// The release comes 0.3 s after the press, so a watcher reporting the release time would miss the
// expected value by that much.
TEST_F(BlankClickTest, RevealGetsTheTimeThePressBegan) {
    watch();
    env.fastForwardBy(seconds(5));
    const double pressed = uptime();
    world().mouseDown({600, 10});
    env.fastForwardBy(seconds(0.3));
    world().mouseUp({600, 10});
    env.runUntilIdle();
    ASSERT_EQ(reveals.size(), 1u);
    EXPECT_DOUBLE_EQ(reveals[0], pressed);
}

// The first hit test fails and the second succeeds. Nothing may arrive 0.11 s after the click, but
// the reveal must be there at 0.12 s, which pins the retry delay between the two.
TEST_F(BlankClickTest, FailedHitTestIsTriedOnceMoreAfterAMoment) {
    watch();
    world().failNextHitTests(1);
    world().click({600, 10});
    env.runUntilIdle();
    EXPECT_TRUE(reveals.empty());
    env.fastForwardBy(seconds(0.11));
    EXPECT_TRUE(reveals.empty()) << "too early";
    env.fastForwardBy(seconds(0.01));
    EXPECT_EQ(reveals.size(), 1u);

    reveals.clear();
    // Now the retry fails too, and five seconds without a reveal show that no third attempt
    // follows.
    world().failNextHitTests(2);
    world().click({600, 10});
    env.fastForwardBy(seconds(5));
    EXPECT_TRUE(reveals.empty()) << "only one retry";
}

// Stopping and starting again before the retry is due must not let the old click reach either the
// old action or the new one.
TEST_F(BlankClickTest, StopDropsAPendingRetry) {
    watch();
    world().failNextHitTests(1);
    world().click({600, 10});
    env.runUntilIdle();
    blankClick->stop();
    std::vector<double> later;
    blankClick->start(recorder(later));
    env.fastForwardBy(seconds(1));
    EXPECT_TRUE(reveals.empty());
    EXPECT_TRUE(later.empty()) << "the retry belonged to the tap that was removed";
}

TEST_F(BlankClickTest, StopDropsAClickAlreadyQueued) {
    watch();
    world().click({600, 10});
    // Runs after the tap has seen the release, before the queued check.
    env.loop().post([&] { blankClick->stop(); });
    env.runUntilIdle();
    EXPECT_TRUE(reveals.empty());
}

// The press falls before the stop and the release after the new start. Had the press been
// remembered, the two would pass for a plain click.
TEST_F(BlankClickTest, AfterStopAnEarlierPressIsForgotten) {
    watch();
    world().mouseDown({600, 10});
    env.runUntilIdle();
    blankClick->stop();
    blankClick->start(recorder(reveals));
    world().mouseUp({600, 10});
    env.runUntilIdle();
    EXPECT_TRUE(reveals.empty());
}

// After the system reports the tap disabled, a click must still reveal without another call to
// start.
TEST_F(BlankClickTest, TapDisabledByTheSystemIsEnabledAgain) {
    watch();
    world().disableTaps(platform::EventType::tapDisabledByTimeout);
    env.runUntilIdle();
    world().click({600, 10});
    env.runUntilIdle();
    EXPECT_EQ(reveals.size(), 1u);
}

// Each start lacks one requirement: first the trust, then the tap.
TEST_F(BlankClickTest, WatchesOnlyWithATapAndAccessibilityTrust) {
    world().setAccessibilityTrusted(false);
    blankClick->start(recorder(reveals));
    EXPECT_FALSE(blankClick->isWatching());

    world().setAccessibilityTrusted(true);
    world().setTapCreationFails(true);
    blankClick->start(recorder(reveals));
    EXPECT_FALSE(blankClick->isWatching());

    // Taps could be created again from here on, but nobody calls start, so the click shows that
    // neither failed attempt left a watcher behind.
    world().setTapCreationFails(false);
    world().click({600, 10});
    env.runUntilIdle();
    EXPECT_TRUE(reveals.empty());
}

// A start while already watching is ignored: the click goes to the first action once, and the
// second one gets nothing.
TEST_F(BlankClickTest, StartingAgainKeepsTheFirstAction) {
    watch();
    std::vector<double> second;
    blankClick->start(recorder(second));
    world().click({600, 10});
    env.runUntilIdle();
    EXPECT_EQ(reveals.size(), 1u);
    EXPECT_TRUE(second.empty());
}

}  // namespace
}  // namespace quorvane::test
