#include "items/NativeMenuReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>

#include "base/Uuid.h"
#include "items/MenuBarDesktopFixture.h"
#include "items/NativeMenuError.h"
#include "sim/ax/SimAccessibility.h"

namespace quorvane::test {
namespace {

using nlohmann::json;
using platform::AXElement;

// Keys into the scenario's positions map: the word status, the owner's bundle identifier and the
// item's name. A smaller position is further right, so the toggle needs a smaller number than the
// boundary.
constexpr const char* toggleKey = "status:com.quorvane.Quorvane::Toggle";
constexpr const char* boundaryKey = "status:com.quorvane.Quorvane::Boundary";

// A 27.0.0 desktop whose applications each own extras of their own; our toggle and boundary sit
// at the right end unless placed otherwise.
json desktopWith(const json& applications) {
    // Toggle 2 and boundary 3 put the boundary left of the toggle, and the applications' own
    // extras left of both. Those extras therefore count as hidden, which the tests that look up a
    // remembered menu depend on.
    json scenario = {
        {"screens", json::array({{{"name", "Display"}, {"frame", {0, 0, 1440, 900}}}})},
        {"applications", applications},
        {"positions", {{toggleKey, 2}, {boundaryKey, 3}}},
    };
    return scenario;
}

// Extras are titled by name and index: application(500, "One", 2) has One-0 and One-1. Tests look
// items up by these titles and add further fields, such as a menu or silence, to the returned
// object before starting it.
json application(int pid, const std::string& name, int extras, double responseDelay = 0) {
    json app = {{"pid", pid}, {"name", name}, {"bundleIdentifier", "com.example." + name}};
    // Set explicitly so that an application with no extras still carries an empty array, to which
    // a test can append its own.
    app["extras"] = json::array();
    for (int i = 0; i < extras; ++i) {
        app["extras"].push_back({{"title", name + "-" + std::to_string(i)}, {"width", 20}});
    }
    if (responseDelay > 0) {
        app["responseDelay"] = responseDelay;
    }
    return app;
}

// A set drops order and duplicates, so comparing it shows which titles were found but not how
// often; tests that care about repeats check the item count too.
std::set<std::string> titles(const NativeMenuSnapshot& snapshot) {
    std::set<std::string> result;
    for (const auto& item : snapshot.items) {
        result.insert(item.title);
    }
    return result;
}

class NativeMenuReaderTest : public MenuBarDesktopTest {
  protected:
    // The laptop sample with this application's toggle and boundary placed among its extras.
    void startLaptop() {
        auto scenario = json::parse(readResource("scenarios/laptop.json"));
        // 95 is right of 175, so the laptop's extras with positions between the two fall into the
        // section between toggle and boundary.
        scenario["positions"][toggleKey] = 95;
        scenario["positions"][boundaryKey] = 175;
        start(scenario.dump());
    }

    // The first menu bar item element of an application, as Accessibility hands it out.
    AXElement firstExtraElement(std::int32_t pid) {
        // Walks from application to extras menu bar to its children, dereferencing each answer
        // unchecked. The application must be running and answering and have at least one extra.
        auto& ax = desktop_->accessibility();
        auto bar = ax.copyAttributeValue(ax.createApplication(pid), platform::ax::extrasMenuBar);
        auto children =
            ax.copyAttributeValue(*platform::valueAs<AXElement>(*bar), platform::ax::children);
        return platform::valueAs<std::vector<AXElement>>(*children)->front();
    }

    // Turns an extra's title into its status item id. An unknown title records a failure and
    // yields 0 instead of stopping, because a fatal assertion cannot be used in a function that
    // returns a value.
    std::uint64_t statusItemOf(std::string_view title) {
        auto placed = world().findItem(title);
        EXPECT_TRUE(placed) << title;
        return placed ? placed->id : 0;
    }
};

TEST_P(NativeMenuReaderTest, ReadsTheLaptopsExtrasWithSectionsTitlesAndMovability) {
    startLaptop();
    const auto snapshot = read();
    EXPECT_FALSE(snapshot.incomplete);
    EXPECT_EQ(snapshot.items.size(), 24u);
    // Items must come ordered by left edge, whichever application they belong to.
    EXPECT_TRUE(std::is_sorted(
        snapshot.items.begin(), snapshot.items.end(),
        [](const auto& a, const auto& b) { return a.frame.minX() < b.frame.minX(); }));
    struct Expected {
        const char* title;
        const char* appName;
        NativeMenuSection section;
        bool movable;
    };
    // Covers three sections and both values of movability. Control Center owns the fixed clock and
    // the movable "82%" item, so movability has to be decided per item, not per application.
    const Expected expected[] = {
        {"Wed 9:41", "Control Center", NativeMenuSection::visible, false},
        {"BentoBox", "Control Center", NativeMenuSection::visible, false},
        {"Siri", "SystemUIServer", NativeMenuSection::visible, false},
        {"82%", "Control Center", NativeMenuSection::visible, true},
        {"Dropbox", "Dropbox", NativeMenuSection::between, true},
        {"Network", "iStat Menus", NativeMenuSection::between, true},
        {"Docker Desktop", "Docker Desktop", NativeMenuSection::hidden, true},
        {"Game Mode", "GamePolicyAgent", NativeMenuSection::hidden, true},
    };
    for (const auto& e : expected) {
        const auto* item = itemTitled(snapshot, e.title);
        // Fatal, because the pointer is dereferenced next; it also lets the clock be used
        // unchecked after the loop.
        ASSERT_TRUE(item) << e.title;
        EXPECT_EQ(item->appName, e.appName) << e.title;
        EXPECT_EQ(item->section, e.section) << e.title;
        EXPECT_EQ(item->isMovable, e.movable) << e.title;
        EXPECT_TRUE(isUuidString(item->id)) << item->id;
    }
    const auto* clock = itemTitled(snapshot, "Wed 9:41");
    EXPECT_EQ(clock->accessibilityIdentifier, "com.apple.menuextra.clock");
    EXPECT_EQ(clock->bundleIdentifier, "com.apple.controlcenter");
    // A missing identifier must be reported as no value, not as an empty string.
    EXPECT_EQ(itemTitled(snapshot, "1Password")->accessibilityIdentifier, std::nullopt);
    EXPECT_EQ(itemTitled(snapshot, "Game Mode")->bundleIdentifier, std::nullopt);
    EXPECT_EQ(itemTitled(snapshot, "Docker Desktop")->executableName, "Docker Desktop");
    // Collects the identifiers to prove them distinct: a repeated one would leave the set smaller
    // than the item list. The same loop checks that this application's own items are left out.
    std::set<std::string> ids;
    for (const auto& item : snapshot.items) {
        EXPECT_NE(item.processID, ownPid);
        EXPECT_NE(item.bundleIdentifier, "com.quorvane.Quorvane");
        ids.insert(item.id);
    }
    EXPECT_EQ(ids.size(), snapshot.items.size());
}

TEST_P(NativeMenuReaderTest, RefusesWithoutTrustOrValidAnchors) {
    start(desktopWith(json::array({application(500, "One", 1)})).dump());
    world().setAccessibilityTrusted(false);
    // Caught by hand rather than with EXPECT_THROW because the kind of error matters, not just its
    // type.
    try {
        read();
        ADD_FAILURE() << "read without trust";
    } catch (const NativeMenuError& error) {
        EXPECT_EQ(error.which(), NativeMenuError::Case::permission);
    }
    // Trust is restored first, so that the anchors are the one thing wrong in the second attempt.
    world().setAccessibilityTrusted(true);
    auto broken = anchors();
    broken.boundary = broken.toggle.offsetBy(40, 0);  // right of the toggle
    try {
        run(items().snapshot(broken, {}));
        ADD_FAILURE() << "read with invalid anchors";
    } catch (const NativeMenuError& error) {
        EXPECT_EQ(error.which(), NativeMenuError::Case::anchors);
    }
}

TEST_P(NativeMenuReaderTest, NoOtherApplicationGivesAnEmptyCompleteSnapshot) {
    start(desktopWith(json::array()).dump());
    // An empty result must be distinguishable from a failed one: with nobody to ask, nothing was
    // missed, so the snapshot is complete.
    const auto snapshot = read();
    EXPECT_TRUE(snapshot.items.empty());
    EXPECT_FALSE(snapshot.incomplete);
}

TEST_P(NativeMenuReaderTest, IdentifiersStayStableAndPreservedRecordsSurvive) {
    auto two = application(501, "Two", 1);
    // The menu makes the record observable: shelfMenu can still answer for it after the element
    // itself has gone.
    two["extras"][0]["menu"] = json::array({"Open", "Quit"});
    start(desktopWith(json::array({application(500, "One", 2), two})).dump());
    const auto first = read();
    const auto second = read();
    ASSERT_EQ(first.items.size(), 3u);
    for (std::size_t i = 0; i < first.items.size(); ++i) {
        EXPECT_EQ(first.items[i].id, second.items[i].id) << first.items[i].title;
    }

    // A vanished element keeps its record only while it is preserved.
    const auto vanishing = itemTitled(second, "Two-0")->id;
    const auto staying = itemTitled(second, "One-0")->id;
    world().removeExtra(statusItemOf("Two-0"));
    env.runUntilIdle();
    // Removing the extra does not touch its record; records are dropped by a later reading, not by
    // the change in the world.
    ASSERT_TRUE(run(items().reader().shelfMenu(vanishing)));
    // Passing the identifier asks this reading to keep the record although its element is not
    // found.
    read({vanishing});
    EXPECT_TRUE(run(items().reader().shelfMenu(vanishing)));  // kept, menu and all
    // Preserving keeps the record and its menu but cannot bring the element back, so refreshing it
    // still fails.
    EXPECT_THROW(
        run(items().reader().refresh(vanishing, anchors(), NativeMenuReader::HitTest::skip)),
        NativeMenuError);
    // The same reading without the identifier to preserve drops the record. The extra that is
    // still there keeps its identifier, as the refresh below shows.
    read();
    EXPECT_FALSE(run(items().reader().shelfMenu(vanishing)));
    const auto kept =
        run(items().reader().refresh(staying, anchors(), NativeMenuReader::HitTest::skip));
    EXPECT_EQ(kept.title, "One-0");
    EXPECT_EQ(kept.id, staying);
}

TEST_P(NativeMenuReaderTest, AnElementMatchedByTwoRememberedRecordsGetsAFreshIdentifier) {
    start(desktopWith(json::array({application(500, "One", 1)})).dump());
    // The same element now appears twice in its parent's list, so one reading creates two records
    // for it.
    accessibility_->listTwice(firstExtraElement(500));
    const auto doubled = read();
    ASSERT_EQ(doubled.items.size(), 2u);
    EXPECT_NE(doubled.items[0].id, doubled.items[1].id);  // never one identifier twice

    accessibility_->listTwice({});
    // The single element now matches both remembered records. Neither identifier can be chosen
    // over the other, so it must get a third one, unequal to both.
    const auto single = read();
    ASSERT_EQ(single.items.size(), 1u);
    EXPECT_NE(single.items[0].id, doubled.items[0].id);
    EXPECT_NE(single.items[0].id, doubled.items[1].id);
    // From now on the one record is unambiguous again.
    EXPECT_EQ(read().items[0].id, single.items[0].id);
}

TEST_P(NativeMenuReaderTest, RecordsOfAnUnreadApplicationAreDropped) {
    start(
        desktopWith(json::array({application(500, "One", 1), application(501, "Two", 1)})).dump());
    const auto id = itemTitled(read(), "One-0")->id;
    // The application keeps running and its extra stays in place; it merely stops answering.
    // Nothing is passed as preserved, so this reading drops its records.
    world().setSilent(500, true);
    const auto partial = read();
    EXPECT_TRUE(partial.incomplete);
    EXPECT_EQ(titles(partial), std::set<std::string>{"Two-0"});
    // Answering again, so that the refresh below fails for want of a record and not because of the
    // silence.
    world().setSilent(500, false);
    // The element is still there, but the reading that missed it forgot it.
    EXPECT_THROW(run(items().reader().refresh(id, anchors(), NativeMenuReader::HitTest::skip)),
                 NativeMenuError);
}

TEST_P(NativeMenuReaderTest, SlowAndSilentApplicationsMakeTheReadingIncompleteWithoutFailingIt) {
    // One slow application beside a fast one. The expected titles show that trouble with one
    // neither loses the other's items nor throws; it is reported through the incomplete flag.
    struct Case {
        const char* name;
        double responseDelay;
        bool silent;
        bool incomplete;
        std::set<std::string> titles;
    };
    // The delays lie on either side of the messaging timeout: 0.05 s per answer is accepted, 0.2 s
    // is not. The silent case needs no delay, as no answer comes at all.
    const Case cases[] = {
        {"answers within the timeout", 0.05, false, false, {"Fast-0", "Slow-0", "Slow-1"}},
        {"slower than the messaging timeout", 0.2, false, true, {"Fast-0"}},
        {"never answers", 0, true, true, {"Fast-0"}},
    };
    for (const auto& c : cases) {
        auto slow = application(501, "Slow", 2, c.responseDelay);
        slow["silent"] = c.silent;
        start(desktopWith(json::array({application(500, "Fast", 1), slow})).dump());
        const auto before = env.now();
        const auto snapshot = read();
        EXPECT_EQ(snapshot.incomplete, c.incomplete) << c.name;
        EXPECT_EQ(titles(snapshot), c.titles) << c.name;
        // The one-second budget of an application bounds the wait, with 0.2 s to spare, even when
        // nothing ever answers.
        EXPECT_LT(env.now() - before, seconds(1.2)) << c.name;
    }
}

TEST_P(NativeMenuReaderTest, AtMostEightApplicationsAreProbedAtOnce) {
    // Each application answers every request in 0.07 s and has so many extras that its probe
    // runs out of its one-second budget.
    json apps = json::array();
    for (int i = 0; i < 9; ++i) {
        // At 0.07 s a request, one second allows about 14 requests, fewer than the 16 extras, so
        // no probe can finish early and free its place.
        apps.push_back(application(500 + i, "App" + std::to_string(i), 16, 0.07));
    }
    start(desktopWith(apps).dump());
    // Declared after the call above because this local hides the fixture's start() from here on.
    const auto start = env.now();
    const auto snapshot = read();
    EXPECT_TRUE(snapshot.incomplete);
    auto asked = accessibility_->firstAsked();
    ASSERT_EQ(asked.size(), 9u);
    std::vector<Duration> offsets;
    for (const auto& [pid, when] : asked) {
        offsets.push_back(when - start);
    }
    std::sort(offsets.begin(), offsets.end());
    // Sorted from earliest to latest: index 7 is the eighth application, asked at the very start,
    // and index 8 is the ninth, which had to wait for a free place.
    EXPECT_EQ(offsets[7], Duration::zero());
    // Only once one of the first eight has used its second (and its allowance per item).
    EXPECT_GE(offsets[8], seconds(1));
    EXPECT_LT(offsets[8], seconds(2.5));
}

TEST_P(NativeMenuReaderTest, TheScanDeadlineStopsStartingApplicationsAndTheNextReadingMovesOn) {
    json apps = json::array();
    // Forty applications at eight a time make five rounds of at least a second each, so the fifth
    // cannot begin before the 4 s limit and some applications stay unread.
    for (int i = 0; i < 40; ++i) {
        apps.push_back(application(500 + i, "App" + std::to_string(i), 16, 0.07));
    }
    start(desktopWith(apps).dump());
    const auto start = env.now();
    const auto snapshot = read();
    EXPECT_TRUE(snapshot.incomplete);
    const auto asked = accessibility_->firstAsked();
    EXPECT_LT(asked.size(), 40u);
    for (const auto& [pid, when] : asked) {
        EXPECT_LT(when - start, seconds(4)) << pid;
        // The pids are distinct and start at 500, so if n were asked and all are below 500 + n,
        // they are exactly the first n: 24 asked means 500 to 523, with no gaps.
        EXPECT_LT(pid, 500 + static_cast<int>(asked.size())) << "read out of order";
    }
    EXPECT_LT(env.now() - start, seconds(4.5));

    // The next reading starts eight applications further on.
    accessibility_->forgetAsked();
    const auto secondStart = env.now();
    read();
    std::vector<std::int32_t> firstBatch;
    for (const auto& [pid, when] : accessibility_->firstAsked()) {
        // Virtual time has not moved while the first batch is started, so an exact match with the
        // start picks out those applications.
        if (when == secondStart) {
            firstBatch.push_back(pid);
        }
    }
    // The first reading began at 500, this one at 508. Moving the start along gives applications
    // beyond the deadline their turn in later readings.
    EXPECT_THAT(firstBatch, testing::ElementsAre(508, 509, 510, 511, 512, 513, 514, 515));
}

TEST_P(NativeMenuReaderTest, ItemsOutsideTheSearchOrSizeLimitsAreNotListed) {
    start(desktopWith(json::array({application(500, "Odd", 1)})).dump());
    const std::uint64_t bar = world().extrasMenuBarElement(500);
    int x = 400;
    // Adds an item with the given geometry under any parent, each 30 points right of the last. The
    // identifier attribute is set when one is given, which keeps a missing identifier apart from
    // an empty one.
    auto item = [&](std::uint64_t parent, const std::string& title, Size size = {20, 22},
                    std::optional<std::string> identifier = std::nullopt) {
        std::map<std::string, platform::AXValue, std::less<>> values = {
            {"AXTitle", title}, {"AXPosition", Point{double(x), 1}}, {"AXSize", size}};
        if (identifier) {
            values["AXIdentifier"] = *identifier;
        }
        x += 30;
        return world().addElement(parent, "AXMenuBarItem", std::move(values));
    };
    // Depth 4 is searched, depth 5 is not.
    std::uint64_t group = bar;
    // The bar's children are at depth 1, so the groups take depths 1 to 3 and an item in the last
    // one is at depth 4. One more group moves its item to depth 5.
    for (int depth = 1; depth <= 3; ++depth) {
        group = world().addElement(group, "AXGroup");
    }
    item(group, "depth 4");
    item(world().addElement(group, "AXGroup"), "depth 5");
    // Of 150 children only the first 100 are searched.
    const std::uint64_t crowd = world().addElement(bar, "AXGroup");
    for (int i = 0; i < 150; ++i) {
        world().addElement(crowd, "AXStaticText");
    }
    item(crowd, "child 151");
    // Pairs around the limits: a width of 4 is refused and 5 accepted, and a height of 80 is
    // refused where the usual 22 passes.
    item(bar, "4 wide", {4, 22});
    item(bar, "80 tall", {20, 80});
    item(bar, "5 wide", {5, 22});
    // Left out for its identifier, although it hangs in another application's bar and has an
    // ordinary size.
    item(bar, "own", {20, 22}, "Quorvane.toggle");
    item(bar, "empty identifier", {20, 22}, "");
    const auto snapshot = read();
    // Names what must be listed; every other title added above has to be missing.
    EXPECT_EQ(titles(snapshot),
              (std::set<std::string>{"Odd-0", "depth 4", "5 wide", "empty identifier"}));
    EXPECT_EQ(itemTitled(snapshot, "empty identifier")->accessibilityIdentifier, std::nullopt);
}

TEST_P(NativeMenuReaderTest, ASearchCutOffByItsBudgetMarksTheReadingIncompleteButKeepsWhatItFound) {
    // Deep answers every request in 0.02 s. Its bar holds its own extra, 40 empty groups and,
    // listed after them (so searched first), three more extras: the search finds those at once
    // and spends the rest of its second in the groups, never reaching the first. The three are
    // then read well within the allowance per item.
    start(desktopWith(json::array({application(500, "Deep", 1, 0.02), application(501, "Fast", 1)}))
              .dump());
    const std::uint64_t bar = world().extrasMenuBarElement(500);
    // One second at 0.02 s a request allows about 50 requests, which the 40 groups and the items'
    // own reading together have to exceed.
    for (int i = 0; i < 40; ++i) {
        world().addElement(bar, "AXGroup");
    }
    // These must be added after the groups: the search takes later children first, so adding them
    // earlier would leave them behind the groups when the budget runs out.
    for (int i = 0; i < 3; ++i) {
        world().addElement(bar, "AXMenuBarItem",
                           {{"AXTitle", "Found-" + std::to_string(i)},
                            {"AXPosition", Point{400.0 + 30 * i, 1}},
                            {"AXSize", Size{20, 22}}});
    }
    const auto before = env.now();
    const auto snapshot = read();
    EXPECT_TRUE(snapshot.incomplete) << "the groups were never searched";
    EXPECT_EQ(titles(snapshot), (std::set<std::string>{"Found-0", "Found-1", "Found-2", "Fast-0"}));
    EXPECT_LT(env.now() - before, seconds(1.2));
}

TEST_P(NativeMenuReaderTest, ReadingAnExtrasMenuIsBoundedByTheItemDeadlineAndTheChildLimit) {
    // Pairs the number of children before the menu with whether the menu is found and whether the
    // reading counts as incomplete. The two are independent: passing the child limit loses the
    // menu silently, while running out of time is reported.
    struct Case {
        const char* name;
        int childrenBefore;  // plain elements before the menu
        double responseDelay;
        bool menuFound;
        bool incomplete;
    };
    // With 99 elements before it the menu is child 100 and still within the limit; with 100 it is
    // child 101 and is not looked at. In the slow case, 300 children at 0.07 s each would take 21
    // s.
    const Case cases[] = {
        {"the menu as the 100th child", 99, 0, true, false},
        {"the menu as the 101st child", 100, 0, false, false},
        // One second for the whole application: the search stops long before the 301st child.
        {"a slow application with many children", 300, 0.07, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(desktopWith(json::array({application(500, "Menus", 1, c.responseDelay)})).dump());
        const std::uint64_t extra = world().elementOf(statusItemOf("Menus-0"));
        for (int i = 0; i < c.childrenBefore; ++i) {
            world().addElement(extra, "AXStaticText");
        }
        // Added last, so that it comes after all the plain elements and its place is
        // childrenBefore + 1.
        const std::uint64_t menu = world().addElement(extra, "AXMenu");
        const auto before = env.now();
        const auto snapshot = read();
        EXPECT_LT(env.now() - before, seconds(1.2));
        EXPECT_EQ(snapshot.incomplete, c.incomplete);
        const auto* item = itemTitled(snapshot, "Menus-0");
        // The item must be listed in every case; failing to find its menu is no reason to drop it.
        ASSERT_TRUE(item);
        const auto found = run(items().reader().shelfMenu(item->id));
        EXPECT_EQ(found.has_value(), c.menuFound);
        if (found) {
            // Compares element identity, so that some other child taken for the menu would not
            // pass.
            EXPECT_EQ(sim::SimAccessibility::identifier(*found), menu);
        }
    }
}

TEST_P(NativeMenuReaderTest, ReadsEachAttributeAloneWhenTheyCannotBeReadTogether) {
    auto app = application(500, "One", 1);
    app["extras"][0]["identifier"] = "com.example.one.item";
    app["extras"][0]["description"] = "One's item";
    start(desktopWith(json::array({app})).dump());
    const auto together = read();
    // Makes the combined request for this element's attributes fail, which leaves the reader to
    // ask for them one at a time.
    world().setMultipleAttributesError(world().elementOf(statusItemOf("One-0")),
                                       platform::AXError::cannotComplete);
    const auto alone = read();
    ASSERT_EQ(alone.items.size(), 1u);
    // Compares whole items, including the identifier: the fallback must give the same values and
    // still match the remembered record.
    EXPECT_EQ(alone.items, together.items);
    EXPECT_EQ(alone.items[0].title, "One-0");
    EXPECT_EQ(alone.items[0].accessibilityIdentifier, "com.example.one.item");
    EXPECT_EQ(alone.items[0].frame.width, 20);
}

TEST_P(NativeMenuReaderTest, MenusAreRememberedForHiddenAndOffDisplayItemsOnly) {
    // A 300-point display: the frontmost application's Apple menu, then from the right Shown,
    // the toggle, Between, the boundary, Hidden, and Far, which no longer fits and goes off it.
    auto app = application(500, "Tools", 0);
    app["frontmost"] = true;
    app["menus"] = json::array({""});
    for (const auto* title : {"Far", "Hidden", "Between", "Shown"}) {
        app["extras"].push_back({{"title", title},
                                 {"identifier", title},
                                 {"width", std::string(title) == "Far" ? 150 : 30},
                                 {"menu", json::array({"Open"})}});
    }
    json scenario = {
        {"screens", json::array({{{"name", "Small"}, {"frame", {0, 0, 300, 700}}}})},
        {"applications", json::array({app})},
        {"positions",
         {{"status:com.example.Tools::Shown", 1},
          {toggleKey, 2},
          {"status:com.example.Tools::Between", 3},
          {boundaryKey, 4},
          {"status:com.example.Tools::Hidden", 5},
          {"status:com.example.Tools::Far", 6}}},
    };
    start(scenario.dump());
    const auto snapshot = read();
    const std::pair<const char*, NativeMenuSection> expected[] = {
        {"Far", NativeMenuSection::otherDisplay},
        {"Hidden", NativeMenuSection::hidden},
        {"Between", NativeMenuSection::between},
        {"Shown", NativeMenuSection::visible},
    };
    for (const auto& [title, section] : expected) {
        const auto* item = itemTitled(snapshot, title);
        ASSERT_TRUE(item) << title;
        EXPECT_EQ(item->section, section) << title;
        const bool remembered = run(items().reader().shelfMenu(item->id)).has_value();
        // Checked in both directions. All four extras have a menu in the scenario, so a missing
        // one for Between or Shown comes from the section and not from the data.
        EXPECT_EQ(remembered, section == NativeMenuSection::hidden ||
                                  section == NativeMenuSection::otherDisplay)
            << title;
    }
}

// Cancelling a reading at any moment before its answer is taken leaves the reader's records as
// they were: the record of an extra that has gone since the last reading is still there.
class CancelledReadingTest : public NativeMenuReaderTest {
  protected:
    void SetUp() override {
        // One-1 gets a menu because goneIsRemembered() recognises the record by it. Slow, with 12
        // extras at 0.07 s a request, keeps a reading busy long enough to be cancelled midway.
        auto one = application(500, "One", 2);
        one["extras"][1]["menu"] = json::array({"Open"});
        start(desktopWith(json::array({one, application(501, "Slow", 12, 0.07)})).dump());
        // The reading has to come before the removal, since it creates the record whose survival
        // the tests check.
        gone_ = itemTitled(read(), "One-1")->id;
        world().removeExtra(statusItemOf("One-1"));
        env.runUntilIdle();
    }

    // Whether the record of the extra that went is still there.
    bool goneIsRemembered() { return run(items().reader().shelfMenu(gone_)).has_value(); }

    // Starts a reading, runs it to the cancel point, cancels it; answers whether it ended
    // cancelled (true) or with a snapshot (false).
    bool cancelledReading(const std::function<void()>& runToCancelPoint) {
        // Stays empty until the reading ends one way or the other; an empty value counts as not
        // cancelled.
        std::optional<bool> cancelled;
        // The coroutine uses its captures through this lambda object and the locals by reference,
        // so both must outlive it. That is why the function waits for the handle to finish before
        // it returns.
        auto reading = [&]() -> Task<void> {
            // Tells the cancel point that the reading has really begun, so that work pending on
            // the loop before then is not mistaken for its answer.
            started_ = true;
            try {
                co_await items().snapshot(anchors(), {});
                cancelled = false;
            } catch (const CancellationError&) {
                cancelled = true;
            }
        };
        TaskHandle handle = env.start(reading());
        runToCancelPoint();
        handle.cancel();
        EXPECT_TRUE(env.runUntil([&] { return handle.isFinished(); }));
        return cancelled.value_or(false);
    }

    std::string gone_;
    bool started_ = false;
};

TEST_P(CancelledReadingTest, WhileTheApplicationsAreRead) {
    // In 0.3 s Slow can answer about four requests at 0.07 s each, so the reading is still in
    // progress when it is cancelled.
    EXPECT_TRUE(cancelledReading([&] { env.fastForwardBy(seconds(0.3)); }));
    EXPECT_TRUE(goneIsRemembered());
    // A reading that ends forgets it.
    read();
    EXPECT_FALSE(goneIsRemembered());
}

TEST_P(CancelledReadingTest, AfterTheApplicationsWereRead) {
    // Until the reader's answer is posted to the loop, but not yet taken: the reading needs
    // virtual time, which stands still while the reading's first step runs, so it cannot
    // answer before it waits for the answer.
    EXPECT_TRUE(cancelledReading([&] {
        // A failed assertion leaves just this lambda: the test is marked as failed, but the
        // reading is still cancelled and waited for.
        ASSERT_TRUE(
            env.loop().runUntil([&] { return started_ && env.loop().pendingWorkCount() > 0; }));
    }));
    // The answer was already worked out here, so this shows that the new records take effect when
    // the answer is taken, not when it is computed.
    EXPECT_TRUE(goneIsRemembered());
    // The counter-check: an uncancelled reading of the same desktop does drop the record.
    read();
    EXPECT_FALSE(goneIsRemembered());
}

// Runs each test once per weight order, with the order in the test's name, so results must not
// depend on it.
INSTANTIATE_TEST_SUITE_P(WeightOrders, NativeMenuReaderTest,
                         testing::Values(sim::WeightOrder::descending, sim::WeightOrder::ascending),
                         weightOrderName);
// A derived fixture is a test suite of its own, so the instantiation above does not cover its
// tests.
INSTANTIATE_TEST_SUITE_P(WeightOrders, CancelledReadingTest,
                         testing::Values(sim::WeightOrder::descending, sim::WeightOrder::ascending),
                         weightOrderName);

}  // namespace
}  // namespace quorvane::test
