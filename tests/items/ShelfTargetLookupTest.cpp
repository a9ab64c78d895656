/*
 * Runs the menu reader against a simulated desktop to check how it finds the live accessibility
 * element behind an item read earlier. A test starts a desktop from JSON, takes a reading, then
 * changes either the simulated world or its own copy of the item before it asks the reader again.
 * The questions are whether the element is still matched, whether something else lies over it, and
 * how soon a cancelled search ends. Time is simulated too, so delays and limits are compared on
 * the environment's clock.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "items/MenuBarDesktopFixture.h"
#include "items/NativeMenuError.h"

namespace quorvane::test {
namespace {

using nlohmann::json;
using HitTest = NativeMenuReader::HitTest;
using OwnerMatch = NativeMenuReader::OwnerMatch;

// Two applications left of this application's items: one with a single extra, one with two.
json lookupDesktop(const json& secondExtras) {
    // Solo stays the same in every desktop, so it serves as the application with a single
    // candidate; the caller decides what Pair shows.
    return {
        {"screens", json::array({{{"name", "Display"}, {"frame", {0, 0, 1440, 900}}}})},
        {"applications", json::array({
                             {{"pid", 500},
                              {"name", "Solo"},
                              {"bundleIdentifier", "com.example.solo"},
                              {"extras", json::array({{{"title", "Solo"}, {"width", 24}}})}},
                             {{"pid", 501},
                              {"name", "Pair"},
                              {"bundleIdentifier", "com.example.pair"},
                              {"extras", secondExtras}},
                         })},
        {"positions",
         {{"status:com.quorvane.Quorvane::Toggle", 2},
          {"status:com.quorvane.Quorvane::Boundary", 3}}},
    };
}

// Left carries an identifier and Right does not, so a Right whose remembered id has been replaced
// can be matched by its title but not by an identifier.
const json distinctPair = json::array({
    {{"title", "Left"}, {"identifier", "com.example.pair.left"}, {"width", 24}},
    {{"title", "Right"}, {"width", 24}},
});

class ShelfTargetLookupTest : public MenuBarDesktopTest {
  protected:
    // A copy of the snapshot's item with that title (an empty item when there is none).
    NativeMenuItem copyOf(const NativeMenuSnapshot& snapshot, std::string_view title) {
        const auto* item = itemTitled(snapshot, title);
        // Returns a copy because callers pass a temporary snapshot, and a pointer into it would
        // dangle once the statement ends. The copy can also be given another id or title freely.
        return item ? *item : NativeMenuItem{};
    }

    std::optional<platform::AXElement> target(const NativeMenuItem& item, OwnerMatch ownerMatch,
                                              HitTest hitTest) {
        return run(items().reader().shelfTarget(item, ownerMatch, hitTest));
    }

    Rect frameOf(const platform::AXElement& element) {
        auto& ax = desktop_->accessibility();
        const auto position = ax.copyAttributeValue(element, platform::ax::position);
        const auto size = ax.copyAttributeValue(element, platform::ax::size);
        // An element that lacks either attribute gives an empty rectangle, which then fails the
        // comparison with the frame from the reading.
        if (!position || !size) {
            return {};
        }
        return Rect(*platform::valueAs<Point>(*position), *platform::valueAs<Size>(*size));
    }

    // Gives nullopt both when there is no element and when the element has no title to read.
    std::optional<std::string> titleOf(const std::optional<platform::AXElement>& element) {
        if (!element) {
            return std::nullopt;
        }
        auto value = desktop_->accessibility().copyAttributeValue(*element, platform::ax::title);
        return value ? std::optional(*platform::valueAs<std::string>(*value)) : std::nullopt;
    }
};

TEST_P(ShelfTargetLookupTest, RefreshRereadsTheRememberedItem) {
    start(lookupDesktop(distinctPair).dump());
    const auto item = copyOf(read(), "Left");
    world().setExtraTitle(world().findItem("Left")->id, "Renamed");
    // Lets the renaming settle before the refresh, which then has to find the item by the
    // identifier from the earlier reading while its title has changed.
    env.runUntilIdle();
    const auto fresh = run(items().reader().refresh(item.id, anchors(), HitTest::require));
    EXPECT_EQ(fresh.id, item.id);
    EXPECT_EQ(fresh.title, "Renamed");
    EXPECT_EQ(fresh.frame, item.frame);
}

TEST_P(ShelfTargetLookupTest, RefreshFailsWhenTheItemIsGoneOrCovered) {
    start(lookupDesktop(distinctPair).dump());
    const auto snapshot = read();
    const auto left = copyOf(snapshot, "Left");
    const auto right = copyOf(snapshot, "Right");
    // True means a refresh that failed with the missing case. False covers a refresh that
    // succeeded as well as one that failed with another NativeMenuError; other exceptions pass
    // through and fail the test.
    auto missing = [&](const std::string& id, HitTest hitTest) {
        try {
            run(items().reader().refresh(id, anchors(), hitTest));
            return false;
        } catch (const NativeMenuError& error) {
            return error.which() == NativeMenuError::Case::missing;
        }
    };
    EXPECT_TRUE(missing("no such identifier", HitTest::skip));
    // A window over the item's centre: found, but not where its frame says.
    world().addWindow(501, 101, Rect(left.frame.minX(), 0, 8 + left.frame.width, 300));
    env.runUntilIdle();
    EXPECT_FALSE(missing(left.id, HitTest::skip));
    EXPECT_TRUE(missing(left.id, HitTest::require));
    // The window is still open here, so this shows that covering Left does not make its neighbour
    // count as covered.
    EXPECT_FALSE(missing(right.id, HitTest::require));
    world().removeExtra(world().findItem("Right")->id);
    env.runUntilIdle();
    // With the extra removed, even a refresh that skips the hit test reports it missing.
    EXPECT_TRUE(missing(right.id, HitTest::skip));
}

TEST_P(ShelfTargetLookupTest, ShelfTargetRules) {
    struct Case {
        const char* name;
        json pairExtras;
        std::string itemTitle;      // the reading's item to look for
        std::string idOverride;     // "" keeps the reading's identifier
        std::string titleOverride;  // "" keeps the reading's title
        OwnerMatch ownerMatch;
        bool found;  // the item's own element, or none
    };
    // The twins sit in different places and differ in width, 24 against 30, so comparing frames
    // shows which of them was found.
    const json sameTitles =
        json::array({{{"title", "Twin"}, {"width", 24}}, {{"title", "Twin"}, {"width", 30}}});
    // Each override takes away one way of matching. "Old title" leaves the identifier at the end
    // of the id as the link to Left, and "saved-501-x" leaves the title. With "Gone" as well,
    // nothing but the owner remains: pid 501 has two extras, so the choice is ambiguous and
    // nothing is found, while pid 500 has one, which is taken.
    const Case cases[] = {
        {"the remembered element among two with its title", sameTitles, "Twin", "", "",
         OwnerMatch::refuse, true},
        {"by identifier for a shelf-made item", distinctPair, "Left",
         "saved-501-status:com.example.pair::com.example.pair.left", "Old title",
         OwnerMatch::refuse, true},
        {"by title", distinctPair, "Right", "saved-501-x", "", OwnerMatch::refuse, true},
        {"two items with the same title", sameTitles, "Twin", "saved-501-x", "", OwnerMatch::refuse,
         false},
        {"no title match without owner match", distinctPair, "Right", "saved-501-x", "Gone",
         OwnerMatch::allow, false},
        {"owner match with a single item", distinctPair, "Solo", "saved-500-x", "Gone",
         OwnerMatch::allow, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(lookupDesktop(c.pairExtras).dump());
        auto item = copyOf(read(), c.itemTitle);
        const Rect frame = item.frame;
        if (!c.idOverride.empty()) {
            item.id = c.idOverride;
        }
        if (!c.titleOverride.empty()) {
            item.title = c.titleOverride;
        }
        // Skips the hit test so that the outcome depends on matching alone.
        const auto found = target(item, c.ownerMatch, HitTest::skip);
        ASSERT_EQ(found.has_value(), c.found);
        if (found) {
            EXPECT_EQ(frameOf(*found), frame);
        }
    }
}

TEST_P(ShelfTargetLookupTest, OwnerMatchAndHitRequirement) {
    start(lookupDesktop(distinctPair).dump());
    auto solo = copyOf(read(), "Solo");
    // Neither this id nor the new title leads to the extra, as the refused owner match at the end
    // shows. The two allowed lookups therefore succeed because Solo has a single extra.
    solo.id = "saved-500-status:com.example.solo::Item-0";
    solo.title = "Renamed since";
    EXPECT_EQ(titleOf(target(solo, OwnerMatch::allow, HitTest::require)), "Solo");
    EXPECT_EQ(titleOf(target(solo, OwnerMatch::allow, HitTest::skip)), "Solo");
    EXPECT_EQ(titleOf(target(solo, OwnerMatch::refuse, HitTest::require)), std::nullopt);
}

TEST_P(ShelfTargetLookupTest, AHitNeedsAFrameWithArea) {
    // The application reports a size without width or height while the extra is still shown
    // there in full, so the hit test at the reported frame's centre would land on it.
    struct Case {
        const char* name;
        Size reported;
        bool found;
    };
    // The last case also goes through a reported value, which shows that a missing width or height
    // causes the refusal and not the override itself.
    const Case cases[] = {
        {"no width", {0, 22}, false},
        {"no height", {24, 0}, false},
        {"the true size", {24, 24}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(lookupDesktop(distinctPair).dump());
        // The reading comes before the override, so the copy holds the real frame and the zero
        // size is met during the lookup.
        const auto solo = copyOf(read(), "Solo");
        world().setReportedValue(world().elementOf(world().findItem("Solo")->id), "AXSize",
                                 c.reported);
        // Proves that the element is still matched, so an empty result on the next line comes from
        // the hit requirement.
        EXPECT_EQ(titleOf(target(solo, OwnerMatch::refuse, HitTest::skip)), "Solo");
        EXPECT_EQ(titleOf(target(solo, OwnerMatch::refuse, HitTest::require)).has_value(), c.found);
    }
}

TEST_P(ShelfTargetLookupTest, CancellingTheCallerEndsTheSearch) {
    // Pair answers every request in 0.07 s and its bar holds more groups than a search can go
    // through in its 0.45 s.
    start(lookupDesktop(distinctPair).dump());
    const auto right = copyOf(read(), "Right");
    const std::uint64_t bar = world().extrasMenuBarElement(501);
    // At two requests of 0.07 s for each group, 20 groups would take 2.8 s, far beyond the
    // search's limit.
    for (int i = 0; i < 20; ++i) {
        world().addElement(bar, "AXGroup");
    }
    // Set after the reading, so that the delay slows the search and not the setup.
    world().setResponseDelay(501, 0.07);
    bool cancelled = false;
    // The coroutine reaches its captures through this closure, so the lambda has to stay alive in
    // a named variable until the task has finished.
    auto lookup = [&]() -> Task<void> {
        try {
            co_await items().reader().shelfTarget(right, OwnerMatch::refuse, HitTest::skip);
        } catch (const CancellationError&) {
            cancelled = true;
        }
    };
    const TimePoint started = env.now();
    TaskHandle handle = env.start(lookup());
    // At 0.1 s the first answer, due at 0.07 s, is in and the second, due at 0.14 s, is not, so
    // the cancellation arrives in the middle of a request.
    env.fastForwardBy(seconds(0.1));
    handle.cancel();
    // Cancelling does not end the task at once; the flag and the clock mean something only after
    // it has finished.
    ASSERT_TRUE(env.runUntil([&] { return handle.isFinished(); }));
    EXPECT_TRUE(cancelled);
    // The element under way when the cancellation came is still looked at (two requests);
    // the search would have gone on to 0.52 s.
    EXPECT_LE(env.now() - started, seconds(0.1 + 2 * 0.07));
}

TEST_P(ShelfTargetLookupTest, ShelfMenuOfAHiddenItem) {
    // Works on a copy, since the other tests share distinctPair and expect it without a menu.
    auto extras = distinctPair;
    extras[0]["menu"] = json::array({"Open", "Quit"});
    start(lookupDesktop(extras).dump());
    const auto snapshot = read();
    EXPECT_TRUE(run(items().reader().shelfMenu(copyOf(snapshot, "Left").id)));
    EXPECT_FALSE(run(items().reader().shelfMenu(copyOf(snapshot, "Right").id)));
    // An id that came from no reading gives no menu. Unlike shelfTarget, this call receives just
    // the id and has no title or owner rule to fall back on.
    EXPECT_FALSE(run(items().reader().shelfMenu("saved-501-x")));
}

// Runs every test above once for each weight order, so an expectation added here has to hold under
// both.
INSTANTIATE_TEST_SUITE_P(WeightOrders, ShelfTargetLookupTest,
                         testing::Values(sim::WeightOrder::descending, sim::WeightOrder::ascending),
                         weightOrderName);

}  // namespace
}  // namespace quorvane::test
