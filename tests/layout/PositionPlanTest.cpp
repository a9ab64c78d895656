/*
 * Checks the planning functions on small tables of weights, from parsing keys and finding the
 * anchors to the planners that give items new weights. The weights of the boundary and toggle keys
 * divide a table into hidden, between and visible, and their order sets the direction for
 * everything else. The fixtures hold a table and items that a test alters before it plans, and
 * outcome turns success or failure into a short text to compare. Many expected weights are the
 * middle between two neighbours and can be checked by hand.
 */
#include "layout/PositionPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

#include "items/NativeMenuError.h"
#include "layout/LayoutTestSupport.h"
#include "layout/PlacementError.h"

namespace quorvane {
namespace {

using test::boundaryKey;
using test::extra;
using test::ownerNames;
using test::toggleKey;
using S = NativeMenuSection;
using Plan = PositionPlan;

// An optional, because the planners also accept having no bundle identifier of their own.
const std::optional<std::string> bundle = test::appBundle;

// Runs `call` and answers the PlacementError key and name, or the NativeMenuError raw value,
// or "ok".
std::string outcome(const std::function<void()>& call) {
    try {
        call();
        return "ok";
    } catch (const PlacementError& error) {
        // The name can be empty, in which case the text ends with the slash, as in "anchorOrder/".
        return error.key() + "/" + error.name();
    } catch (const NativeMenuError& error) {
        return std::string(error.rawValue());
    }
}

TEST(PositionPlanTest, StatusKeysSplitAtTheFirstSeparator) {
    struct Case {
        const char* key;
        std::optional<StatusKey> expected;
    };
    // The owner ends at the first double colon after the prefix, so "status:com.a::b::c" gives the
    // item "b::c". An empty owner or item gives no key, and the prefix must match in lower case.
    const Case cases[] = {
        {"status:com.a::item", StatusKey{"com.a", "item"}},
        {"status:com.a::b::c", StatusKey{"com.a", "b::c"}},
        {"status:com.a::", std::nullopt},
        {"status:::item", std::nullopt},
        {"status:com.a", std::nullopt},
        {"module:clock", std::nullopt},
        {"Status:com.a::item", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatusKey::parse(c.key), c.expected) << c.key;
    }
}

TEST(PositionPlanTest, AnchorsAndTheirFailures) {
    struct Case {
        const char* what;
        PositionTable positions;
        std::optional<std::string> bundleIdentifier;
        std::string expected;
    };
    const std::string nameBoundary = "status:Quorvane::Boundary";
    const std::string nameToggle = "status:Quorvane::Toggle";
    // Both owner names can supply a full pair of anchors. The bundle identifier settles the
    // choice, and without it two complete pairs are an error instead of a guess. Equal weights
    // fail too, since they give no direction.
    const Case cases[] = {
        {"bundle wins over the name",
         {{boundaryKey, 1}, {toggleKey, 2}, {nameBoundary, 5}, {nameToggle, 6}},
         bundle,
         "ok"},
        {"two names without the bundle",
         {{boundaryKey, 1}, {toggleKey, 2}, {nameBoundary, 5}, {nameToggle, 6}},
         std::nullopt,
         "anchor/Boundary / Toggle"},
        {"equal weights", {{boundaryKey, 3}, {toggleKey, 3}}, bundle, "anchorOrder/"},
        {"toggle only", {{toggleKey, 3}}, bundle, "anchor/Boundary"},
        {"boundary only", {{boundaryKey, 3}}, bundle, "anchor/Toggle"},
        {"no anchors", {{"module:clock", 3}}, bundle, "anchor/Boundary / Toggle"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome([&] { Plan::anchors(c.positions, ownerNames, c.bundleIdentifier); }),
                  c.expected)
            << c.what;
    }
    // The weights 1 and 2 come from the bundle's keys. 5 and 6 would mean that the pair under the
    // application name had been taken.
    const auto anchors = Plan::anchors(cases[0].positions, ownerNames, bundle);
    EXPECT_EQ(anchors.boundaryWeight, 1);
    EXPECT_EQ(anchors.toggleWeight, 2);
}

TEST(PositionPlanTest, SectionsFollowTheDirectionOfTheAnchors) {
    // The hidden side is the one beyond the boundary, away from the toggle. With anchors at 100
    // and 200 it lies below 100, and with 200 and 100 it lies above 200.
    const Plan::Anchors ascending{boundaryKey, toggleKey, 100, 200};
    const Plan::Anchors descending{boundaryKey, toggleKey, 200, 100};
    EXPECT_EQ(ascending.section(50), S::hidden);
    EXPECT_EQ(ascending.section(150), S::between);
    EXPECT_EQ(ascending.section(250), S::visible);
    // A weight equal to an anchor's is on neither side of it and so belongs to no section, and the
    // same goes for NaN.
    EXPECT_EQ(ascending.section(100), std::nullopt);
    EXPECT_EQ(ascending.section(std::nan("")), std::nullopt);
    EXPECT_EQ(descending.section(250), S::hidden);
    EXPECT_EQ(descending.section(50), S::visible);
}

// Identifies items against a table that each test extends first. The anchors are looked up again
// on each call and passed on just when observed is set, which lets the planner use the items'
// sections and screen order. The table must therefore keep both anchor keys even for unobserved
// calls.
class IdentitiesTest : public testing::Test {
  protected:
    std::map<std::string, std::string> identify(
        const std::vector<NativeMenuItem>& items, bool observed = false,
        std::optional<Plan::AliasPreference> fallback = {}) {
        const auto anchors = Plan::anchors(positions, ownerNames, bundle);
        return Plan::identities(positions, items, items, ownerNames,
                                observed ? std::optional(anchors) : std::nullopt, fallback);
    }
    PositionTable positions{{boundaryKey, 100}, {toggleKey, 200}};
};

TEST_F(IdentitiesTest, BundleKeyWinsOverTheApplicationNameWithoutObservedAnchors) {
    positions["status:com.example.app::item"] = 50;
    positions["status:Example::item"] = 60;
    // The item has no accessibility identifier, so both keys fit, one by bundle and one by
    // application name.
    const auto item = extra("A", "com.example.app", std::nullopt, 10, S::hidden, "Example");
    EXPECT_EQ(identify({item}).at("A"), "status:com.example.app::item");
}

TEST_F(IdentitiesTest, SharedApplicationNameIsNotTrusted) {
    positions["status:Shared::item"] = 50;
    const auto mine = extra("A", "com.one", std::nullopt, 10, S::hidden, "Shared");
    const auto other = extra("B", "com.two", std::nullopt, 40, S::hidden, "Shared");
    // Two applications show the same name, so a key under that name could belong to either. With
    // one of them alone in the list the match is accepted again.
    EXPECT_FALSE(identify({mine, other}).contains("A"));
    EXPECT_TRUE(identify({mine}).contains("A"));
}

TEST_F(IdentitiesTest, ContestedKeyIsNobodys) {
    positions["status:com.one::item"] = 50;
    const auto first = extra("A", "com.one", "item", 10, S::hidden);
    const auto second = extra("B", "com.one", "item", 40, S::hidden);
    // Both items fit the one key equally well, so neither gets it. Giving it to the first would
    // let a plan move the wrong item.
    EXPECT_TRUE(identify({first, second}).empty());
    EXPECT_EQ(identify({first}).at("A"), "status:com.one::item");
}

TEST_F(IdentitiesTest, AnApplicationNamesKeysAreNeverAnItemsIdentity) {
    positions["status:Quorvane::item"] = 50;
    // The item belongs to another application that shows one of the owner names. Keys under those
    // names are reserved for this application's own items.
    const auto item = extra("A", "com.other", std::nullopt, 10, S::hidden, "Quorvane");
    EXPECT_TRUE(identify({item}).empty());
}

TEST_F(IdentitiesTest, SystemModulesMatchIgnoringCaseButNotLongerNames) {
    positions["module:BATTERY"] = 250;
    positions["module:BatteryExtra"] = 260;
    const auto battery =
        extra("A", "com.apple.controlcenter", "com.apple.menuextra.battery", 300, S::visible);
    // The last part of the accessibility identifier, "battery", is matched to the module name
    // without regard to case. Once that key is gone, "BatteryExtra" must not be taken in its
    // place.
    EXPECT_EQ(identify({battery}).at("A"), "module:BATTERY");
    positions.erase("module:BATTERY");
    EXPECT_TRUE(identify({battery}).empty());
}

TEST_F(IdentitiesTest, ScreenNeighboursDecideBetweenCandidates) {
    positions["status:com.left::l"] = 210;
    positions["status:com.target::x"] = 220;
    positions["status:Target::x"] = 260;
    positions["status:com.right::r"] = 230;
    const auto left = extra("L", "com.left", "l", 300, S::visible);
    const auto target = extra("T", "com.target", std::nullopt, 320, S::visible, "Target");
    const auto right = extra("R", "com.right", "r", 340, S::visible);
    // The target stands between neighbours with weights 210 and 230. 220 fits there and 260 does
    // not, so the bundle's key is chosen.
    EXPECT_EQ(identify({left, target, right}, true).at("T"), "status:com.target::x");
    EXPECT_FALSE(identify({left, target, right}, false).empty());  // by bundle, unobserved

    // Neighbours whose weights run the other way leave it open.
    positions["status:com.left::l"] = 230;
    positions["status:com.right::r"] = 210;
    // The weights now fall from left to right while the anchors rise, so the neighbours can't
    // vouch for either candidate.
    EXPECT_FALSE(identify({left, target, right}, true).contains("T"));
}

TEST_F(IdentitiesTest, AliasPreferenceChoosesBetweenBundleAndExecutableName) {
    positions["status:com.tool::u"] = 250;
    positions["status:tool::u"] = 260;
    auto item = extra("A", "com.tool", std::nullopt, 300, S::visible, "Tool");
    item.executableName = "tool";
    // 250 and 260 both lie right of the toggle and there are no neighbours to compare with. The
    // item stays unidentified until the caller states which alias to prefer.
    EXPECT_FALSE(identify({item}, true).contains("A"));
    EXPECT_EQ(identify({item}, true, Plan::AliasPreference::executable).at("A"), "status:tool::u");
    EXPECT_EQ(identify({item}, true, Plan::AliasPreference::bundle).at("A"), "status:com.tool::u");
}

TEST(PositionPlanTest, OrderedItemsFollowTheWeightsAndDropAnchorWeights) {
    // Descending: larger weights sit further left.
    const PositionTable positions{{boundaryKey, 200},       {toggleKey, 100},
                                  {"status:com.a::a", 300}, {"status:com.b::b", 250},
                                  {"status:com.c::c", 250}, {"status:com.d::d", 200},
                                  {"status:com.e::e", 50}};
    // D has the boundary's own weight and X has no key in the table, so both are left out. C
    // stands before B here, and their equal weights of 250 must keep that order.
    const std::vector<NativeMenuItem> items = {
        extra("C", "com.c", "c", 0, S::otherDisplay), extra("E", "com.e", "e", 0, S::hidden),
        extra("A", "com.a", "a", 0, S::visible),      extra("B", "com.b", "b", 0, S::hidden),
        extra("D", "com.d", "d", 0, S::hidden),       extra("X", "com.x", "x", 0, S::hidden)};
    const auto ordered = Plan::orderedItems(positions, items, ownerNames, bundle);
    std::vector<std::string> ids;
    std::vector<S> sections;
    for (const auto& item : ordered) {
        ids.push_back(item.id);
        sections.push_back(item.section);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"A", "C", "B", "E"}));
    // Sections come from the weights and not from the items passed in: A is given as visible but
    // comes back hidden, because 300 lies beyond the boundary at 200.
    EXPECT_EQ(sections, (std::vector<S>{S::hidden, S::hidden, S::hidden, S::visible}));

    auto bad = positions;
    // One weight that isn't finite fails the whole call, even though the other items could still
    // be ordered.
    bad["status:com.a::a"] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(outcome([&] { Plan::orderedItems(bad, items, ownerNames, bundle); }), "unverified");
}

// `steps` representable doubles from `from` towards `to`.
double ulpsAway(double from, int steps, double to) {
    // Once the value reaches the target it stays there, since nextafter of two equal numbers gives
    // that number, so the result never passes the target.
    for (int i = 0; i < steps; ++i) {
        from = std::nextafter(from, to);
    }
    return from;
}

TEST(PositionPlanTest, AllocateSpreadsEvenlyOrStepsOrFails) {
    constexpr auto up = WeightDirection::ascending;
    constexpr auto down = WeightDirection::descending;
    const double inf = std::numeric_limits<double>::infinity();
    using Values = std::optional<std::vector<double>>;
    struct Case {
        const char* what;
        double a, b;
        std::size_t count;
        WeightDirection direction;
        Values expected;
    };
    // New weights lie strictly between the bounds. Two values between 0 and 3 are 3 / (2 + 1) = 1
    // apart, which gives 1 and 2. In a narrow gap they are the doubles next to the first bound,
    // and a gap of three steps has just two doubles inside, too few for three values.
    const Case cases[] = {
        {"one in the middle", 1, 2, 1, up, Values{{1.5}}},
        {"thirds", 0, 3, 2, up, Values{{1, 2}}},
        {"descending", 2, 1, 1, down, Values{{1.5}}},
        {"bounds the wrong way round", 1, 2, 1, down, std::nullopt},
        {"no double between", 1, ulpsAway(1, 1, 2), 1, up, std::nullopt},
        {"one double between", 1, ulpsAway(1, 2, 2), 1, up, Values{{ulpsAway(1, 1, 2)}}},
        {"NaN", std::nan(""), 2, 1, up, std::nullopt},
        {"infinite bound", 1, inf, 1, up, std::nullopt},
        // Even spacing would round two values to one double here: the adjacent doubles.
        {"narrow, ascending", 50, ulpsAway(50, 4, inf), 2, up,
         Values{{ulpsAway(50, 1, inf), ulpsAway(50, 2, inf)}}},
        {"narrow, descending", -50, ulpsAway(-50, 4, -inf), 2, down,
         Values{{ulpsAway(-50, 1, -inf), ulpsAway(-50, 2, -inf)}}},
        {"narrow, too many", 50, ulpsAway(50, 3, inf), 3, up, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Plan::allocate(c.a, c.b, c.count, c.direction), c.expected) << c.what;
    }
}

// Holds a table and a row of items that agree with each other, so a test can break one thing and
// see which check reports it. Weights rise from left to right, and module:clock has a weight but
// no item.
class SectionPlannerTest : public testing::Test {
  protected:
    PositionTable plan(const std::map<std::string, S>& changes) {
        return Plan::updates(positions, items, changes, ownerNames, bundle, strings);
    }
    std::string attempt(const std::map<std::string, S>& changes) {
        return outcome([&] { plan(changes); });
    }

    StringTable strings = test::englishStrings();
    // Ascending; boundary at x 500, toggle at x 700.
    PositionTable positions{{boundaryKey, 100},        {toggleKey, 200},
                            {"status:com.h::h", 40},   {"status:com.b1::b", 120},
                            {"status:com.b2::b", 140}, {"status:com.v::v", 300},
                            {"module:clock", 400}};
    std::vector<NativeMenuItem> items = {
        extra("H", "com.h", "h", 400, S::hidden),
        extra("B1", "com.b1", "b", 550, S::between),
        extra("B2", "com.b2", "b", 600, S::between),
        extra("V", "com.v", "v", 800, S::visible),
    };
};

TEST_F(SectionPlannerTest, MovesToHiddenLandBetweenTheRightmostHiddenAndTheBoundary) {
    // H at 40 and the boundary at 100 leave a gap of 60 for two items, so the step is 60 / 3 = 20
    // and the weights are 60 and 80. B1 gets the smaller one because it stands left of B2 on the
    // screen.
    EXPECT_EQ(plan({{"B2", S::hidden}, {"B1", S::hidden}}),
              (PositionTable{{"status:com.b1::b", 60}, {"status:com.b2::b", 80}}));
}

TEST_F(SectionPlannerTest, MovesToVisibleLandRightOfTheToggle) {
    // The nearest weights to the right place are the toggle's 200 and V's 300, and their middle is
    // 250.
    EXPECT_EQ(plan({{"B1", S::visible}}), (PositionTable{{"status:com.b1::b", 250}}));
}

TEST_F(SectionPlannerTest, FirstHiddenItemOpensASpaceLeftOfTheLeftmostWeight) {
    // H must leave both the table and the row. The leftmost weight is then the boundary's 100, and
    // the new item gets 50, half of it.
    positions.erase("status:com.h::h");
    items.erase(items.begin());
    EXPECT_EQ(plan({{"B1", S::hidden}}), (PositionTable{{"status:com.b1::b", 50}}));
}

// An item whose frame does not place it on the row (NaN, infinite or empty) has no screen
// order: it is left out of the neighbour checks, and is not moved on a guess.
TEST_F(SectionPlannerTest, ItemWithoutAUsableFrameIsLeftOutOfTheRow) {
    // 130 lies between B1's 120 and B2's 140, and X is inserted between them below, so the table
    // and the list agree and the frame is the only thing wrong.
    positions["status:com.x::x"] = 130;
    for (const auto frame :
         {Rect(std::nan(""), 0, 20, 24), Rect(575, std::nan(""), 20, 24),
          Rect(std::numeric_limits<double>::infinity(), 0, 20, 24), Rect(575, 0, 0, 24)}) {
        auto unplaced = extra("X", "com.x", "x", 0, S::between);
        unplaced.frame = frame;
        items.insert(items.begin() + 2, unplaced);
        EXPECT_EQ(plan({{"B2", S::hidden}, {"B1", S::hidden}}),
                  (PositionTable{{"status:com.b1::b", 60}, {"status:com.b2::b", 80}}))
            << frame;
        EXPECT_EQ(attempt({{"X", S::hidden}}), "unverified") << frame;
        // Removes X again so that the next frame is tried on the same row.
        items.erase(items.begin() + 2);
    }
}

TEST_F(SectionPlannerTest, FailuresAndNoOps) {
    // H is already hidden in the table, so the plan is empty. Asking for the between section fails
    // instead, because items can't be sent there.
    EXPECT_TRUE(plan({{"H", S::hidden}}).empty());
    EXPECT_EQ(attempt({{"B1", S::between}}), "unverified");
    EXPECT_EQ(attempt({{"nobody", S::hidden}}), "missing");

    // Each disturbance below is put back before the next one, so that each failure has a single
    // cause.
    items[1].isMovable = false;
    EXPECT_EQ(attempt({{"B1", S::hidden}}), "identity/B1");
    items[1].isMovable = true;

    // The table puts B1 right of B2 while the screen shows it left.
    positions["status:com.b1::b"] = 150;
    EXPECT_EQ(attempt({{"B1", S::hidden}}), "peer/B1");
    positions["status:com.b1::b"] = 120;

    // The table puts B1 among the hidden items.
    positions["status:com.b1::b"] = 50;
    EXPECT_EQ(attempt({{"B1", S::visible}}), "side/B1");
    positions["status:com.b1::b"] = 120;

    // With V and the clock gone there is no weight right of the toggle to serve as the second
    // bound, and the planner refuses to make one up. This case stays last because it is not put
    // back.
    positions.erase("status:com.v::v");
    positions.erase("module:clock");
    items.pop_back();
    EXPECT_EQ(attempt({{"B1", S::visible}}), "unverified");
}

// Runs the planner that also takes the wanted order, on the same table and items. This plan hides
// the inherited one, but the inherited attempt still calls the section planner, so failures are
// checked here through outcome.
class OrderPlannerTest : public SectionPlannerTest {
  protected:
    PositionTable plan(const std::map<std::string, S>& changes,
                       const std::map<S, std::vector<std::string>>& order) {
        return Plan::orderedUpdates(positions, items, changes, order, ownerNames, bundle,
                                    std::nullopt, strings);
    }
};

TEST_F(OrderPlannerTest, MovedItemTakesItsPlaceBetweenNeighbours) {
    // B1 goes between H at 40 and the boundary at 100, which gives 70. B2 goes between the toggle
    // at 200 and V at 300, which gives 250.
    EXPECT_EQ(plan({{"B1", S::hidden}, {"B2", S::visible}},
                   {{S::hidden, {"H", "B1"}}, {S::visible, {"B2", "V"}}}),
              (PositionTable{{"status:com.b1::b", 70}, {"status:com.b2::b", 250}}));
}

TEST_F(OrderPlannerTest, ATableThatHoldsTheOrderAlreadyGivesNothing) {
    // The items already have the asked section and order, so no weights are rewritten.
    EXPECT_TRUE(plan({{"V", S::visible}}, {{S::visible, {"V"}}}).empty());
    EXPECT_TRUE(plan({{"H", S::hidden}}, {{S::hidden, {"H"}}}).empty());
}

TEST_F(OrderPlannerTest, ClockEntriesBoundVisibleRuns) {
    // An item may not be placed right of a movable item that stays, so V is fixed here to leave
    // the clock as the bound under test.
    items[3].isMovable = false;
    // Two clock entries with the different weights 400 and 450 leave the right bound unclear, and
    // the plan fails.
    positions["status:com.apple.controlcenter::Clock"] = 450;
    EXPECT_EQ(outcome([&] {
                  plan({{"B1", S::visible}}, {{S::visible, {"V", "B1"}}});
              }),
              "unverified");
    positions["status:com.apple.controlcenter::Clock"] = 400;  // one weight twice is one clock
    // B1 goes between V at 300 and the clock at 400, so it gets 350.
    EXPECT_EQ(plan({{"B1", S::visible}}, {{S::visible, {"V", "B1"}}}),
              (PositionTable{{"status:com.b1::b", 350}}));
}

TEST_F(OrderPlannerTest, ItemOnAnotherDisplayPassesTheSideTest) {
    items[3].section = S::otherDisplay;  // V, stored as visible
    // The screen can't confirm V's stored side from another display, and the move is allowed
    // without that. V goes left of H at 40, the leftmost weight, and gets half of it, 20.
    EXPECT_EQ(plan({{"V", S::hidden}}, {{S::hidden, {"V", "H"}}}),
              (PositionTable{{"status:com.v::v", 20}}));
}

TEST_F(OrderPlannerTest, Failures) {
    struct Case {
        const char* what;
        std::map<std::string, S> changes;
        std::map<S, std::vector<std::string>> order;
        std::string expected;
    };
    // The order must name each moved item once, in the list of its target section, and each name
    // in it must be known. A neighbour whose weight lies in another section is reported by its own
    // name, so the text is "side/H" although B1 is the item that moves.
    const Case cases[] = {
        {"not in its target's order", {{"B1", S::visible}}, {{S::hidden, {"B1"}}}, "unverified"},
        {"listed twice", {{"B1", S::visible}}, {{S::visible, {"B1", "B1"}}}, "unverified"},
        {"unknown in the order", {{"B1", S::visible}}, {{S::visible, {"B1", "Z"}}}, "unverified"},
        {"right of the last unmoved movable item",
         {{"B1", S::visible}},
         {{S::visible, {"V", "B1"}}},
         "unverified"},
        {"neighbour stored in another section",
         {{"B1", S::visible}},
         {{S::visible, {"B1", "H"}}},
         "side/H"},
        {"missing item", {{"Z", S::visible}}, {{S::visible, {"Z"}}}, "unverified"},
        {"between is no target", {{"B1", S::between}}, {{S::between, {"B1"}}}, "unverified"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome([&] { plan(c.changes, c.order); }), c.expected) << c.what;
    }
    positions["status:com.b1::b"] = 50;  // stored as hidden, shown between
    EXPECT_EQ(outcome([&] { plan({{"B1", S::visible}}, {{S::visible, {"B1", "V"}}}); }), "side/B1");
}

TEST(ShelfRevealTest, PlacesTheItemJustLeftOfTheClock) {
    struct Case {
        const char* what;
        PositionTable extraEntries;
        double itemWeight;
        std::string expected;  // the new weight, or the failure
    };
    // The anchors are at 4 and 5, so the hidden side lies below 4. The new weight is the middle of
    // the last gap before the clock: (8 + 10) / 2 = 9, or (5 + 10) / 2 = 7.5 without a visible
    // item. With no clock, the rightmost entry takes its place and gives (5 + 8) / 2 = 6.5. An
    // item at 4.5 is not hidden and is refused.
    const Case cases[] = {
        {"after the last visible item", {{"status:com.v::v", 8}, {"module:clock", 10}}, 2, "9"},
        {"clock right after the toggle", {{"module:clock", 10}}, 2, "7.5"},
        {"no clock: left of the rightmost entry", {{"status:com.v::v", 8}}, 2, "6.5"},
        {"item between the anchors", {{"module:clock", 10}}, 4.5, "unverified"},
        {"nothing right of the toggle", {}, 2, "unverified"},
    };
    for (const auto& c : cases) {
        PositionTable positions{
            {boundaryKey, 4}, {toggleKey, 5}, {"status:com.pick::p", c.itemWeight}};
        positions.insert(c.extraEntries.begin(), c.extraEntries.end());
        const auto item = extra("P", "com.pick", "p", 10, S::hidden);
        std::string result;
        try {
            const auto change = Plan::shelfReveal(positions, item, {item}, ownerNames, bundle);
            // Printing the weight lets one text column hold both numbers and error names. The
            // default stream format gives short forms such as "9" and "7.5".
            std::ostringstream text;
            text << change.at("status:com.pick::p");
            result = text.str();
        } catch (const NativeMenuError& error) {
            result = std::string(error.rawValue());
        }
        EXPECT_EQ(result, c.expected) << c.what;
    }
}

}  // namespace
}  // namespace quorvane
