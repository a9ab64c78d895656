#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "items/MenuBarDesktopFixture.h"
#include "items/NativeMenuError.h"

namespace quorvane::test {
namespace {

using nlohmann::json;

// Two applications left of this application's items: one with a single extra, one with two.
json lookupDesktop(const json& secondExtras) {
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

const json distinctPair = json::array({
    {{"title", "Left"}, {"identifier", "com.example.pair.left"}, {"width", 24}},
    {{"title", "Right"}, {"width", 24}},
});

class ShelfTargetLookupTest : public MenuBarDesktopTest {
  protected:
    // A copy of the snapshot's item with that title (an empty item when there is none).
    NativeMenuItem copyOf(const NativeMenuSnapshot& snapshot, std::string_view title) {
        const auto* item = itemTitled(snapshot, title);
        return item ? *item : NativeMenuItem{};
    }

    std::optional<platform::AXElement> target(const NativeMenuItem& item, bool allowOwnerMatch,
                                              bool requireHit) {
        return run(items().reader().shelfTarget(item, allowOwnerMatch, requireHit));
    }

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
    env.runUntilIdle();
    const auto fresh = run(items().reader().refresh(item.id, anchors(), true));
    EXPECT_EQ(fresh.id, item.id);
    EXPECT_EQ(fresh.title, "Renamed");
    EXPECT_EQ(fresh.frame, item.frame);
}

TEST_P(ShelfTargetLookupTest, RefreshFailsWhenTheItemIsGoneOrCovered) {
    start(lookupDesktop(distinctPair).dump());
    const auto snapshot = read();
    const auto left = copyOf(snapshot, "Left");
    const auto right = copyOf(snapshot, "Right");
    auto missing = [&](const std::string& id, bool hitTest) {
        try {
            run(items().reader().refresh(id, anchors(), hitTest));
            return false;
        } catch (const NativeMenuError& error) {
            return error.which() == NativeMenuError::Case::missing;
        }
    };
    EXPECT_TRUE(missing("no such identifier", false));
    // A window over the item's centre: found, but not where its frame says.
    world().addWindow(501, 101, Rect(left.frame.minX(), 0, 8 + left.frame.width, 300));
    env.runUntilIdle();
    EXPECT_FALSE(missing(left.id, false));
    EXPECT_TRUE(missing(left.id, true));
    EXPECT_FALSE(missing(right.id, true));
    world().removeExtra(world().findItem("Right")->id);
    env.runUntilIdle();
    EXPECT_TRUE(missing(right.id, false));
}

TEST_P(ShelfTargetLookupTest, ShelfTargetRules) {
    struct Case {
        const char* name;
        json pairExtras;
        std::string itemTitle;      // the reading's item to look for
        std::string idOverride;     // "" keeps the reading's identifier
        std::string titleOverride;  // "" keeps the reading's title
        bool allowOwnerMatch;
        std::optional<std::string> expected;
    };
    const json sameTitles =
        json::array({{{"title", "Twin"}, {"width", 24}}, {{"title", "Twin"}, {"width", 24}}});
    const Case cases[] = {
        {"the remembered element", distinctPair, "Right", "", "", false, "Right"},
        {"by identifier for a shelf-made item", distinctPair, "Left",
         "saved-501-status:com.example.pair::com.example.pair.left", "Old title", false, "Left"},
        {"by title", distinctPair, "Right", "saved-501-x", "", false, "Right"},
        {"two items with the same title", sameTitles, "Twin", "saved-501-x", "", false,
         std::nullopt},
        {"no title match without owner match", distinctPair, "Right", "saved-501-x", "Gone", true,
         std::nullopt},
        {"owner match with a single item", distinctPair, "Solo", "saved-500-x", "Gone", true,
         "Solo"},
    };
    for (const auto& c : cases) {
        start(lookupDesktop(c.pairExtras).dump());
        auto item = copyOf(read(), c.itemTitle);
        if (!c.idOverride.empty()) {
            item.id = c.idOverride;
        }
        if (!c.titleOverride.empty()) {
            item.title = c.titleOverride;
        }
        EXPECT_EQ(titleOf(target(item, c.allowOwnerMatch, false)), c.expected) << c.name;
    }
}

TEST_P(ShelfTargetLookupTest, OwnerMatchAndHitRequirement) {
    start(lookupDesktop(distinctPair).dump());
    auto solo = copyOf(read(), "Solo");
    solo.id = "saved-500-status:com.example.solo::Item-0";
    solo.title = "Renamed since";
    EXPECT_EQ(titleOf(target(solo, true, true)), "Solo");
    EXPECT_EQ(titleOf(target(solo, false, true)), std::nullopt);

    // Zero width: nothing on screen to hit.
    world().setExtraWidth(world().findItem("Solo")->id, 0);
    env.runUntilIdle();
    EXPECT_EQ(titleOf(target(solo, true, false)), "Solo");
    EXPECT_EQ(titleOf(target(solo, true, true)), std::nullopt);
}

TEST_P(ShelfTargetLookupTest, ShelfMenuOfAHiddenItem) {
    auto extras = distinctPair;
    extras[0]["menu"] = json::array({"Open", "Quit"});
    start(lookupDesktop(extras).dump());
    const auto snapshot = read();
    EXPECT_TRUE(run(items().reader().shelfMenu(copyOf(snapshot, "Left").id)));
    EXPECT_FALSE(run(items().reader().shelfMenu(copyOf(snapshot, "Right").id)));
    EXPECT_FALSE(run(items().reader().shelfMenu("saved-501-x")));
}

INSTANTIATE_TEST_SUITE_P(WeightOrders, ShelfTargetLookupTest,
                         testing::Values(sim::WeightOrder::descending, sim::WeightOrder::ascending),
                         weightOrderName);

}  // namespace
}  // namespace quorvane::test
