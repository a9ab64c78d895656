/*
 * Asks the simulated accessibility API which element lies at a point, on a desktop with a camera
 * housing and a second display. The helper at() sends the question through the system-wide element
 * and folds the answer, or its error number, into one string that tests compare. Items are located
 * through their current frames, while blank areas and menus use fixed points that depend on the
 * JSON layout.
 */
#include <gtest/gtest.h>

#include "sim/SimTestSupport.h"

namespace quorvane::sim::test {
namespace {

using platform::AXElement;
using platform::AXError;

// A laptop display with a camera housing (x 400 to 600, strip 32 high) and a second display to
// its left, placed 300 points higher.
constexpr std::string_view twoDisplays = R"({
  "screens": [
    { "name": "Laptop", "frame": [0, 0, 1000, 700], "cameraHousingWidth": 200 },
    { "name": "External", "frame": [-1200, -300, 1200, 900] }
  ],
  "applications": [
    { "pid": 310, "name": "Finder", "frontmost": true, "menus": ["", "Finder", "File"] },
    { "pid": 320, "name": "Tools", "bundleIdentifier": "com.example.tools",
      "extras": [
        { "identifier": "wide", "width": 320 },
        { "identifier": "a", "title": "A", "width": 30 },
        { "identifier": "b", "width": 40, "innerRole": "AXImage" }
      ] },
    { "pid": 340, "name": "Silent", "silent": true,
      "extras": [ { "identifier": "q", "width": 30 } ] }
  ]
})";

class HitTestTest : public DesktopTest {
  protected:
    void SetUp() override { start(std::string(twoDisplays)); }

    // What the system-wide element answers at a point: its role and title or identifier.
    std::string at(Point point) {
        const AXElement systemWide = ax().createSystemWide();
        // Keeps a silent owner from holding the test for the much longer default timeout.
        ax().setMessagingTimeout(systemWide, 0.1f);
        auto element = ax().copyElementAtPosition(systemWide, static_cast<float>(point.x),
                                                  static_cast<float>(point.y));
        if (!element) {
            return "error " + std::to_string(platform::rawValue(element.error()));
        }
        std::string answer = role(*element);
        // The identifier wins over the title, so the extra with both reads "AXMenuBarItem a". An
        // element with neither, such as the menu bar, is described by its role alone.
        for (std::string_view name : {"AXIdentifier", "AXTitle"}) {
            auto value = ax().copyAttributeValue(*element, name);
            if (value && platform::valueAs<std::string>(*value)) {
                return answer + " " + *platform::valueAs<std::string>(*value);
            }
        }
        return answer;
    }
};

TEST_F(HitTestTest, AnswersWhatLiesAtEachPoint) {
    const Rect a = item("a").frame;
    const Rect b = item("b").frame;
    const Rect wide = item("wide").frame;
    // Right of the housing there are 1000 - 600 = 400 points. The items a, b and q take 30 + 40 +
    // 30 = 100, and 320 more would make 420.
    ASSERT_FALSE(item("wide").onScreen) << "320 more points do not fit right of the housing";
    world().addWindow(310, 0, Rect(100, 200, 300, 300), "Documents");

    // A pushed-off item still has a frame, but its centre must find nothing: -25212 is noValue.
    // The second display starts at y -300, so -290 lies 10 points below its top edge. The window
    // covers x 100 to 400 and y 200 to 500, which holds (150, 250) but not (700, 400).
    const struct {
        std::string name;
        Point point;
        std::string expected;
    } cases[] = {
        {"extra", a.center(), "AXMenuBarItem a"},
        {"extra, in the strip above its frame", {a.midX(), 1}, "AXMenuBarItem a"},
        {"element inside an extra", b.center(), "AXImage"},
        {"application menu", {100, 12}, "AXMenuBarItem File"},
        {"blank menu bar", {300, 12}, "AXMenuBar"},
        {"camera housing", {500, 10}, "AXMenuBar"},
        {"blank strip of the other display", {-600, -290}, "AXMenuBar"},
        {"where a pushed-off item would be", wide.center(), "error -25212"},
        {"a window", {150, 250}, "AXWindow Documents"},
        {"the desktop", {700, 400}, "error -25212"},
        {"outside every display", {5000, 10}, "error -25212"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(at(c.point), c.expected) << c.name;
    }
}

TEST_F(HitTestTest, WindowAboveTheMenuBarCoversAnItem) {
    const Rect a = item("a").frame;
    // The panel reaches from 5 points left of the item to 55 points right of its left edge, so it
    // covers the item's centre, and its level of 101 puts it above the bar.
    world().addWindow(320, 101, Rect(a.minX() - 5, 0, 60, 200), "Panel");
    EXPECT_EQ(at(a.center()), "AXWindow Panel");
}

TEST_F(HitTestTest, FailedHitTestAndSilentOwner) {
    // Only one hit test fails; the same question right after it gets the normal answer.
    world().failNextHitTests(1);
    EXPECT_EQ(at(item("a").frame.center()), "error -25200");
    EXPECT_EQ(at(item("a").frame.center()), "AXMenuBarItem a");

    const TimePoint before = env.now();
    EXPECT_EQ(at(item("q").frame.center()), "error -25204");
    // One timeout and no more: at() returns on the failed hit test, before role and title requests
    // could add their own waits.
    EXPECT_NEAR(toSeconds(env.now() - before), 0.1, 1e-6) << "the system-wide timeout";
}

TEST_F(HitTestTest, ApplicationElementAnswersOnlyForItsOwnInterface) {
    const AXElement tools = ax().createApplication(320);
    const Point a = item("a").frame.center();
    auto own = ax().copyElementAtPosition(tools, static_cast<float>(a.x), static_cast<float>(a.y));
    ASSERT_TRUE(own);
    EXPECT_EQ(*own, ax().element(world().elementOf(item("a").id)));
    // This point is the Finder's File menu, which the system-wide element would return. Asked
    // through Tools, it belongs to someone else and gives noValue.
    auto other = ax().copyElementAtPosition(tools, 100, 12);
    EXPECT_EQ(other.error(), AXError::noValue);
}

}  // namespace
}  // namespace quorvane::sim::test
