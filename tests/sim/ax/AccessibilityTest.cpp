/*
 * Checks the simulated accessibility API against small desktops described in JSON: reading the
 * element tree, attributes and action names, pressing items, and what comes back when an owner is
 * slow, silent or gone. The main fixture starts its desktop before each test, and its helpers turn
 * attribute requests into plain values, so that tests can walk from an application through its
 * extras bar to the items. Calls on world() change the desktop behind the API, and the requests
 * that follow must show the change. Time is virtual: a waiting request moves env.now(), which is
 * how delays and timeouts are measured.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "sim/SimTestSupport.h"

namespace quorvane::sim::test {
namespace {

using platform::AXElement;
using platform::AXError;

// The applications differ in how they answer: 320 at once, 330 after 0.05 s, 350 after 0.3 s and
// 340 not at all, while 310 has no extras. Error numbers are raw AXError values: -25200 reads back
// as failure, -25204 as cannotComplete. Tests rely on the order and widths of the extras, so
// adding or resizing one can move b away from the x of 820 that the popup test expects.
constexpr std::string_view toolsDesktop = R"({
  "screens": [ { "name": "Main", "frame": [0, 0, 1000, 700] } ],
  "applications": [
    { "pid": 310, "name": "Finder", "bundleIdentifier": "com.apple.finder", "frontmost": true,
      "menus": ["", "Finder", "File"] },
    { "pid": 320, "name": "Tools", "bundleIdentifier": "com.example.tools",
      "extras": [
        { "identifier": "a", "title": "A", "width": 30,
          "menu": [ { "title": "Open", "mark": "✓" }, "-", { "title": "Disabled", "enabled": false },
                    { "title": "More", "submenu": [ { "title": "Deep" } ] } ] },
        { "identifier": "b", "width": 40, "innerRole": "AXImage",
          "popup": { "width": 200, "height": 300, "closeAfter": 5 } },
        { "identifier": "c", "description": "Gamma", "width": 50, "nesting": 2,
          "failingAttributes": { "AXTitle": -25200 } }
      ] },
    { "pid": 330, "name": "Slow", "responseDelay": 0.05,
      "extras": [ { "identifier": "s", "width": 30 } ] },
    { "pid": 340, "name": "Silent", "silent": true,
      "extras": [ { "identifier": "q", "width": 30 } ] },
    { "pid": 350, "name": "Laggy", "responseDelay": 0.3,
      "extras": [ { "identifier": "l", "width": 30, "pressResult": -25204,
                    "popup": { "width": 100, "height": 100 } } ] }
  ]
})";

class AccessibilityTest : public DesktopTest {
  protected:
    void SetUp() override { start(std::string(toolsDesktop)); }

    // A failed request marks the test as failed but does not stop it; the caller goes on with an
    // empty element. A value of another type gives the same empty element without a failure being
    // noted.
    AXElement attribute(const AXElement& element, std::string_view name) {
        auto value = ax().copyAttributeValue(element, name);
        EXPECT_TRUE(value) << name;
        const auto* result = value ? platform::valueAs<AXElement>(*value) : nullptr;
        return result ? *result : AXElement();
    }

    // Gives an empty list both when the request fails and when there are no children, and reports
    // neither. Callers therefore assert the size first or use at(0), which throws on an empty list
    // instead of reading past its end.
    std::vector<AXElement> children(const AXElement& element) {
        auto value = ax().copyAttributeValue(element, "AXChildren");
        const auto* list = value ? platform::valueAs<std::vector<AXElement>>(*value) : nullptr;
        return list ? *list : std::vector<AXElement>{};
    }

    std::string text(const AXElement& element, std::string_view name) {
        auto value = ax().copyAttributeValue(element, name);
        const auto* result = value ? platform::valueAs<std::string>(*value) : nullptr;
        return result ? *result : "<none>";
    }

    // Looks the element up by the world's id for the item instead of walking down from the
    // application, so a test can reach an extra without reading attributes first.
    AXElement extra(std::string_view identifier) {
        return ax().element(world().elementOf(item(identifier).id));
    }

    // Counts in the workspace's window list and not in world().popups(), so a popup must also be
    // listed as a window of its owner. Windows no taller than the status bar are left out. The
    // condition is a bool and adds 0 or 1.
    std::size_t popupsOf(std::int32_t pid) {
        std::size_t count = 0;
        const auto windows = desktop().workspace().windowList(17);
        for (const auto& window : windows.value()) {
            count += window.ownerProcessIdentifier == pid && window.layer > 24 &&
                     window.bounds.height > desktop().statusBar().thickness();
        }
        return count;
    }
};

TEST_F(AccessibilityTest, ApplicationTreeLeadsToItsMenuBarItems) {
    const AXElement app = ax().createApplication(320);
    EXPECT_EQ(app, ax().createApplication(320));
    const AXElement bar = attribute(app, "AXExtrasMenuBar");
    EXPECT_EQ(role(bar), "AXMenuBar");

    const auto top = children(bar);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(text(top[0], "AXIdentifier"), "a");
    EXPECT_EQ(text(top[1], "AXIdentifier"), "b");
    // The extra c has "nesting": 2, so two containers stand between the bar and the item: top[2]
    // is the outer one, its first child the inner one, and only that one's child is c itself.
    EXPECT_EQ(role(top[2]), "AXGroup");
    const auto nested = children(children(top[2]).at(0));
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(role(nested[0]), "AXMenuBarItem");
    EXPECT_EQ(text(nested[0], "AXIdentifier"), "c");

    // The same interface object compares equal however it was reached.
    EXPECT_EQ(top[0], children(bar)[0]);
    // extra() reaches the element by id and not through the tree, so the hash must not depend on
    // the route either, or hashed lookups would miss elements that compare equal.
    EXPECT_EQ(platform::AXElementHash{}(top[0]), platform::AXElementHash{}(extra("a")));
    EXPECT_NE(top[0], top[1]);
    EXPECT_EQ(attribute(top[0], "AXParent"), bar);

    auto position = ax().copyAttributeValue(top[0], "AXPosition");
    auto size = ax().copyAttributeValue(top[0], "AXSize");
    ASSERT_TRUE(position && size);
    const Rect frame = item("a").frame;
    EXPECT_EQ(*platform::valueAs<Point>(*position), frame.origin());
    EXPECT_EQ(*platform::valueAs<Size>(*size), frame.size());

    // Without extras the request ends in noValue; there is no empty bar to walk.
    auto noBar = ax().copyAttributeValue(ax().createApplication(310), "AXExtrasMenuBar");
    EXPECT_EQ(noBar.error(), AXError::noValue) << "Finder has no extras";
}

TEST_F(AccessibilityTest, ExtraCarriesItsMenuWithMarksAndSubmenus) {
    const auto parts = children(extra("a"));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(role(parts[0]), "AXMenu");
    const auto entries = children(parts[0]);
    // The "-" counts as an entry, so indexes follow the JSON: 0 is Open, 1 the separator, 2
    // Disabled, 3 More.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(text(entries[0], "AXTitle"), "Open");
    EXPECT_EQ(text(entries[0], "AXMenuItemMarkChar"), "✓");
    EXPECT_EQ(text(entries[1], "AXTitle"), "");
    auto enabled = ax().copyAttributeValue(entries[2], "AXEnabled");
    ASSERT_TRUE(enabled);
    EXPECT_FALSE(*platform::valueAs<bool>(*enabled));
    // An entry does not hold its submenu's items directly: an AXMenu element comes between, just
    // as it does between the extra and its own entries.
    const auto submenu = children(entries[3]);
    ASSERT_EQ(submenu.size(), 1u);
    EXPECT_EQ(role(submenu[0]), "AXMenu");
    EXPECT_EQ(text(children(submenu[0]).at(0), "AXTitle"), "Deep");
}

TEST_F(AccessibilityTest, MultipleAttributesComeInOrderWithTheirOwnErrors) {
    const std::string_view names[] = {"AXIdentifier", "AXPosition", "AXSize", "AXDescription",
                                      "AXTitle"};
    // The call succeeds as a whole although AXTitle is set to fail for this extra. The failure
    // stays in the fifth slot, and the other four keep their values in the order of the names.
    auto values = ax().copyMultipleAttributeValues(extra("c"), names);
    ASSERT_TRUE(values);
    ASSERT_EQ(values->size(), 5u);
    // Unwrapping goes in steps: *values is the list, [0] the result for the first name, and the
    // outer * the value that valueAs reads by type.
    EXPECT_EQ(*platform::valueAs<std::string>(*(*values)[0]), "c");
    EXPECT_EQ(*platform::valueAs<Point>(*(*values)[1]), item("c").frame.origin());
    EXPECT_EQ(*platform::valueAs<Size>(*(*values)[2]), item("c").frame.size());
    EXPECT_EQ(*platform::valueAs<std::string>(*(*values)[3]), "Gamma");
    EXPECT_EQ((*values)[4].error(), AXError::failure);
}

TEST_F(AccessibilityTest, WithoutTrustEveryRequestIsRefused) {
    EXPECT_TRUE(ax().isProcessTrusted());
    world().setAccessibilityTrusted(false);
    // The argument decides whether the user is asked: false leaves the prompt count at 0, true
    // raises it to 1. The answer is false both times.
    EXPECT_FALSE(ax().isProcessTrustedWithOptions(false));
    EXPECT_EQ(world().accessPromptCount(), 0);
    EXPECT_FALSE(ax().isProcessTrustedWithOptions(true));
    EXPECT_EQ(world().accessPromptCount(), 1);
    EXPECT_EQ(ax().copyAttributeValue(extra("a"), "AXRole").error(), AXError::apiDisabled);
}

TEST_F(AccessibilityTest, VanishedElementsAndEndedProcessesAreInvalid) {
    // Both elements are taken while their targets exist, so the errors below come from handles
    // that have outlived what they point to.
    const AXElement a = extra("a");
    const AXElement app = ax().createApplication(330);
    world().removeExtra(item("a").id);
    EXPECT_EQ(ax().copyAttributeValue(a, "AXRole").error(), AXError::invalidUIElement);
    world().terminateApplication(330);
    EXPECT_EQ(ax().copyAttributeValue(app, "AXExtrasMenuBar").error(), AXError::invalidUIElement);
    // Making an element for a pid that has no process gives no error by itself; it shows up with
    // the first request.
    EXPECT_EQ(ax().copyAttributeValue(ax().createApplication(9999), "AXRole").error(),
              AXError::invalidUIElement);
}

// One row of the timing table; elapsed is the virtual time in seconds that a single request should
// take.
struct TimingCase {
    std::string name;
    std::int32_t pid;
    float elementTimeout;     // 0: none of its own
    float systemWideTimeout;  // 0: leave the global timeout alone
    bool answers;
    double elapsed;
};

class AccessibilityTimingTest : public AccessibilityTest,
                                public ::testing::WithParamInterface<TimingCase> {};

TEST_P(AccessibilityTimingTest, RequestsWaitForTheOwnerOrItsTimeout) {
    const TimingCase& c = GetParam();
    // The system-wide element carries the timeout for elements that have none of their own. Both
    // kinds must be set before the request whose wait they limit.
    if (c.systemWideTimeout > 0) {
        ax().setMessagingTimeout(ax().createSystemWide(), c.systemWideTimeout);
    }
    const AXElement app = ax().createApplication(c.pid);
    if (c.elementTimeout > 0) {
        ASSERT_EQ(ax().setMessagingTimeout(app, c.elementTimeout), AXError::success);
    }
    // Read after the setup, so that only the one request below is measured.
    const TimePoint before = env.now();
    auto value = ax().copyAttributeValue(app, "AXRole");
    EXPECT_EQ(value.has_value(), c.answers);
    if (!c.answers) {
        EXPECT_EQ(value.error(), AXError::cannotComplete);
    }
    // The tolerance also absorbs the float values in the table: 0.08f widened to double is off by
    // about 2e-9.
    EXPECT_NEAR(toSeconds(env.now() - before), c.elapsed, 1e-6);
}

// The wait is the shorter of the owner's delay and the timeout in force: 0.05 against 0.08 answers
// after 0.05, and 0.3 against 0.08 gives up after 0.08. A silent owner uses up the whole timeout:
// its element's 0.08, the global 1, or 6 seconds when neither is set.
INSTANTIATE_TEST_SUITE_P(
    Owners, AccessibilityTimingTest,
    ::testing::Values(TimingCase{"prompt", 320, 0.08f, 0, true, 0},
                      TimingCase{"slowWithinTimeout", 330, 0.08f, 0, true, 0.05},
                      TimingCase{"slowBeyondTimeout", 350, 0.08f, 0, false, 0.08f},
                      TimingCase{"silent", 340, 0.08f, 0, false, 0.08f},
                      TimingCase{"silentGlobalDefault", 340, 0, 0, false, 6},
                      TimingCase{"silentGlobalSet", 340, 0, 1, false, 1}),
    [](const ::testing::TestParamInfo<TimingCase>& tested) { return tested.param.name; });

TEST_F(AccessibilityTest, SlowApplicationsAnswerConcurrentWorkersInParallel) {
    // Eight requests of 0.5 s would take 4 s one after another. Finishing at 0.5 s shows that they
    // wait side by side.
    world().setResponseDelay(330, 0.5);
    // Atomic because the workers raise it while the wait below reads it.
    std::atomic<int> answered = 0;
    const TimePoint before = env.now();
    for (int i = 0; i < 8; ++i) {
        env.workerPool().submit([this, &answered] {
            const AXElement app = ax().createApplication(330);
            ax().setMessagingTimeout(app, 1);
            if (ax().copyAttributeValue(app, "AXExtrasMenuBar")) {
                ++answered;
            }
        });
    }
    ASSERT_TRUE(env.runUntil([&] { return answered.load() == 8; }, seconds(10)));
    EXPECT_NEAR(toSeconds(env.now() - before), 0.5, 1e-6);
}

TEST_F(AccessibilityTest, ThisApplicationsStatusItemsAreInItsExtrasBar) {
    auto toggle = desktop().statusBar().statusItem(platform::squareStatusItemLength);
    toggle->button()->setAccessibilityIdentifier("Quorvane.toggle");
    toggle->button()->setAccessibilityLabel("Show hidden items");
    auto spacer = desktop().statusBar().statusItem(0);
    spacer->button()->setAccessibilityIdentifier("Quorvane.space");
    // An item that is no accessibility element still takes its place among the children, so the
    // size below stays 2, but its identifier can't be read.
    spacer->button()->setAccessibilityElement(false);
    env.runUntilIdle();

    const auto items = children(attribute(ax().createApplication(ownPid), "AXExtrasMenuBar"));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(text(items[0], "AXIdentifier"), "Quorvane.toggle");
    EXPECT_EQ(text(items[0], "AXDescription"), "Show hidden items");
    EXPECT_EQ(ax().copyAttributeValue(items[1], "AXIdentifier").error(), AXError::noValue);
}

TEST_F(AccessibilityTest, PressingAnExtraOpensItsPopupUntilItCloses) {
    const AXElement b = extra("b");
    auto actions = ax().copyActionNames(b);
    ASSERT_TRUE(actions);
    EXPECT_EQ(*actions, std::vector<std::string>{"AXPress"});

    EXPECT_EQ(ax().performAction(b, "AXPress"), AXError::success);
    EXPECT_EQ(popupsOf(320), 1u);
    const auto popup = world().popups().at(0);
    // Under the item, kept on the display.
    EXPECT_EQ(item("b").frame.minX(), 820);
    // Starting at the item's left edge, 820, a popup 200 wide would end at 1020 on a display 1000
    // wide, so it moves left to 1000 - 200 = 800.
    EXPECT_EQ(popup.bounds, Rect(800, 24, 200, 300));
    EXPECT_EQ(ax().performAction(b, "AXPress"), AXError::success);
    EXPECT_EQ(popupsOf(320), 0u) << "a second press closes it";

    ax().performAction(b, "AXPress");
    // The popup has "closeAfter": 5, so it is checked on both sides of that: still open at 4.9 s,
    // gone at 5.1 s.
    env.fastForwardBy(seconds(4.9));
    EXPECT_EQ(popupsOf(320), 1u);
    env.fastForwardBy(seconds(0.2));
    EXPECT_EQ(popupsOf(320), 0u) << "it closes by itself after five seconds";

    EXPECT_EQ(ax().performAction(b, "AXShowMenu"), AXError::actionUnsupported);
}

TEST_F(AccessibilityTest, PressOfASlowApplicationTimesOutButStillHappens) {
    const AXElement l = extra("l");
    ax().setMessagingTimeout(l, 0.08f);
    EXPECT_EQ(ax().performAction(l, "AXPress"), AXError::cannotComplete);
    // The caller gave up after 0.08 s, but the application acts only after its own 0.3 s. Another
    // 0.3 s passes that point, and the popup appears although the press was reported as
    // incomplete.
    EXPECT_EQ(popupsOf(350), 0u);
    env.fastForwardBy(seconds(0.3));
    EXPECT_EQ(popupsOf(350), 1u);

    // Answering late still reports the code the application gives.
    world().setResponseDelay(350, 0);
    // Clears the first popup, so that the one counted below can only come from the next press.
    world().closePopups();
    // With no delay left this is no timeout: the code comes from "pressResult": -25204, and the
    // popup opens all the same.
    EXPECT_EQ(ax().performAction(l, "AXPress"), AXError::cannotComplete);
    EXPECT_EQ(popupsOf(350), 1u);
}

TEST_F(AccessibilityTest, MenuItemsArePressedUnlessDisabled) {
    const auto entries = children(children(extra("a")).at(0));
    EXPECT_EQ(ax().performAction(entries[0], "AXPress"), AXError::success);
    // The two refusals differ: a separator has no press action at all, while a disabled entry has
    // one that fails. Neither is recorded as chosen.
    EXPECT_EQ(ax().performAction(entries[1], "AXPress"), AXError::actionUnsupported);
    EXPECT_EQ(ax().performAction(entries[2], "AXPress"), AXError::failure);
    EXPECT_EQ(world().chosenMenuItems(), std::vector<std::string>{"Tools: Open"});
}

// Applications that refuse presses through Accessibility, or ignore them while their extra is
// off the menu bar.
constexpr std::string_view pickyDesktop = R"({
  "screens": [ { "name": "Main", "frame": [0, 0, 1000, 700] } ],
  "applications": [
    { "pid": 320, "name": "Picky", "bundleIdentifier": "com.example.picky",
      "extras": [
        { "identifier": "menuOnly", "width": 30, "pressable": false,
          "menu": [ { "title": "Open" } ] },
        { "identifier": "shy", "width": 30, "respondsOffScreen": false,
          "popup": { "width": 200, "height": 300 } },
        { "identifier": "wall", "width": 30 }
      ] }
  ]
})";

// Not derived from AccessibilityTest, whose SetUp would start the other desktop; the test starts
// its own.
class PickyExtrasTest : public DesktopTest {};

TEST_F(PickyExtrasTest, RefusedPressesFailAndIgnoredOnesOpenNothingOffScreen) {
    start(std::string(pickyDesktop));
    auto popups = [&] { return world().popups().size(); };
    auto element = [&](std::string_view name) {
        return ax().element(world().elementOf(item(name).id));
    };
    const AXElement menuOnly = element("menuOnly");
    EXPECT_EQ(ax().performAction(menuOnly, "AXPress"), AXError::failure);
    EXPECT_EQ(popups(), 0u);
    EXPECT_EQ(role(menuOnly), "AXMenuBarItem") << "its menu is still there to read";

    const AXElement shy = element("shy");
    EXPECT_EQ(ax().performAction(shy, "AXPress"), AXError::success);
    EXPECT_EQ(popups(), 1u) << "on screen it opens";
    // Without this the popup opened on screen would still be counted in the off-screen check.
    world().closePopups();

    // A very long neighbour on its right pushes it off the display.
    world().setExtraWidth(item("wall").id, 5000);
    // Brings the layout up to date after the width change, so that onScreen below tells the new
    // state.
    world().layoutIfNeeded();
    ASSERT_FALSE(item("shy").onScreen);
    // The result is success both on and off screen; only the popup count tells a press that worked
    // from one that was ignored.
    EXPECT_EQ(ax().performAction(shy, "AXPress"), AXError::success);
    EXPECT_EQ(popups(), 0u) << "off screen the press is taken and ignored";
}

TEST_F(AccessibilityTest, ActionNamesFailAsTheApplicationWishes) {
    const auto open = children(children(extra("a")).at(0)).at(0);
    // The world sets failures by its own element id, so the handle is turned back into that id
    // first.
    const auto id = *SimAccessibility::identifier(open);
    world().setActionNamesError(id, AXError::cannotComplete);
    EXPECT_EQ(ax().copyActionNames(open).error(), AXError::cannotComplete);
    EXPECT_EQ(ax().performAction(open, "AXPress"), AXError::success) << "pressing still works";
    // Setting success takes the failure away and brings the normal list back.
    world().setActionNamesError(id, AXError::success);
    EXPECT_EQ(ax().copyActionNames(open), std::vector<std::string>{"AXPress"});
}

TEST_F(AccessibilityTest, ASlowElementKeepsOnlyItsOwnRequestsWaiting) {
    const auto entries = children(children(extra("a")).at(0));
    // The entries were collected before this, so the delay touches only the reads below. It is set
    // on one element and not on the application.
    world().setElementResponseDelay(*SimAccessibility::identifier(entries[0]), 0.5);
    const TimePoint start = env.now();
    EXPECT_EQ(text(entries[1], "AXTitle"), "");
    EXPECT_EQ(env.now(), start) << "its siblings answer at once";
    EXPECT_EQ(text(entries[0], "AXTitle"), "Open");
    // No timeout has been set yet, so the 0.5 s delay fits within the default wait and the title
    // still arrives. With the 0.1 s timeout below, the same read fails.
    EXPECT_EQ(env.now() - start, seconds(0.5));
    ax().setMessagingTimeout(entries[0], 0.1f);
    EXPECT_EQ(ax().copyAttributeValue(entries[0], "AXTitle").error(), AXError::cannotComplete)
        << "slower than its timeout";
}

}  // namespace
}  // namespace quorvane::sim::test
