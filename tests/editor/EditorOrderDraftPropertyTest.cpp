// Randomised drops against the promise the editor relies on: whatever the draft does to keep
// itself short, the editor keeps showing exactly the arrangement the user's last drop produced.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "editor/EditorOrderDraft.h"
#include "editor/EditorTestSupport.h"

namespace quorvane {
namespace {

using namespace test;
using Move = EditorOrderDraft::Move;

constexpr int seeds = 200;
constexpr int dropsPerSeed = 30;

struct Randomness {
    std::mt19937 engine;

    explicit Randomness(unsigned seed) : engine(seed) {}

    std::size_t below(std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(engine);
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(engine); }
    NativeMenuSection editable() { return chance(0.5) ? V : H; }
};

struct ReadingShape {
    bool withBetween = true;
};

// A reading of 2 to 9 items: hidden, between and visible left to right, a few fixed, a few on
// another display.
std::vector<NativeMenuItem> randomReading(Randomness& random, ReadingShape shape) {
    std::vector<NativeMenuItem> items;
    const auto count = 2 + random.below(8);
    for (std::size_t i = 0; i < count; ++i) {
        NativeMenuItem item;
        item.id = "i" + std::to_string(i);
        const auto roll = random.below(10);
        item.section = roll < 4 ? H : roll < 8 ? V : roll == 9 ? O : shape.withBetween ? B : V;
        item.isMovable = !random.chance(0.15);
        items.push_back(std::move(item));
    }
    const auto rank = [](const NativeMenuItem& item) {
        return item.section == H ? 0 : item.section == B ? 1 : item.section == V ? 2 : 3;
    };
    std::ranges::stable_sort(items, {}, rank);
    return items;
}

std::vector<std::string> idsIn(const std::vector<NativeMenuItem>& items,
                               NativeMenuSection section) {
    std::vector<std::string> result;
    for (const auto& item : items) {
        if (item.section == section) {
            result.push_back(item.id);
        }
    }
    return result;
}

// A drop the way the editor makes one: any item (now and then one that is gone), into a section,
// either section-only or before a tile shown in that section (or at its end).
Move randomDrop(Randomness& random, const std::vector<NativeMenuItem>& reading,
                const std::vector<NativeMenuItem>& shownItems, double preciseChance) {
    Move move;
    move.id = random.chance(0.05) ? "gone" : reading[random.below(reading.size())].id;
    move.section = random.editable();
    move.precise = random.chance(preciseChance);
    if (move.precise && !random.chance(0.2)) {
        auto tiles = idsIn(shownItems, move.section);
        if (random.chance(0.05)) {
            tiles = {move.id, "gone"};
        }
        if (!tiles.empty()) {
            move.before = tiles[random.below(tiles.size())];
        }
    }
    return move;
}

std::vector<std::string> without(std::vector<std::string> ids, const std::string& id) {
    std::erase(ids, id);
    return ids;
}

// Stages `move` and checks that the editor then shows what the drop produced.
void dropAndCheck(EditorOrderDraft& draft, const Move& move,
                  const std::vector<NativeMenuItem>& reading) {
    SCOPED_TRACE(testing::PrintToString(move));
    const auto previous = shown(draft, reading);
    auto produced = previous;
    const bool applies = EditorOrderDraft::apply(move, produced);
    const bool anyPrecise = move.precise || draft.hasPreciseMove();
    const bool backHome = !anyPrecise && std::ranges::any_of(reading, [&](const auto& item) {
        return item.id == move.id && item.section == move.section;
    });
    const auto movesBefore = draft.moves;

    draft.stage(move, reading);
    const auto now = shown(draft, reading);

    if (backHome) {
        // The item returns to its place on the menu bar; every other item keeps its section and
        // its order.
        for (const auto section : EditorOrderDraft::sections) {
            EXPECT_EQ(without(idsIn(now, section), move.id),
                      without(idsIn(produced, section), move.id));
        }
        EXPECT_EQ(std::ranges::find(now, move.id, &NativeMenuItem::id)->section, move.section);
        EXPECT_TRUE(std::ranges::none_of(draft.moves,
                                         [&](const Move& each) { return each.id == move.id; }));
    } else {
        EXPECT_EQ(describe(now), describe(produced));
        if (!applies) {
            EXPECT_EQ(draft.moves, movesBefore) << "a refused drop changed the draft";
        }
    }
    // A drop that leaves the menu bar as it is leaves nothing to apply.
    if ((backHome || draft.moves != movesBefore) && describe(now) == describe(reading)) {
        EXPECT_EQ(draft.moves, std::vector<Move>{});
    }
}

TEST(EditorOrderDraftPropertyTest, EveryDropShowsWhatItProduced) {
    for (int seed = 0; seed < seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Randomness random(static_cast<unsigned>(seed));
        auto reading = randomReading(random, {});
        EditorOrderDraft draft;
        for (int drop = 0; drop < dropsPerSeed && !HasFailure(); ++drop) {
            // Now and then a new reading: an item goes, or changes section or display.
            if (random.chance(0.1) && reading.size() > 2) {
                auto& changed = reading[random.below(reading.size())];
                const auto roll = random.below(3);
                if (roll == 0) {
                    reading.erase(std::ranges::find(reading, changed.id, &NativeMenuItem::id));
                } else {
                    changed.section = roll == 1 ? O : random.editable();
                }
            }
            dropAndCheck(draft, randomDrop(random, reading, shown(draft, reading), 0.5), reading);
        }
    }
}

TEST(EditorOrderDraftPropertyTest, OnOneReadingTheRequestIsWhatTheEditorShows) {
    for (int seed = 0; seed < seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Randomness random(static_cast<unsigned>(seed));
        const auto reading = randomReading(random, {});
        EditorOrderDraft draft;
        for (int drop = 0; drop < dropsPerSeed && !HasFailure(); ++drop) {
            dropAndCheck(draft, randomDrop(random, reading, shown(draft, reading), 0.5), reading);
            EXPECT_EQ(describe(draft.requestedOrder(reading)), describe(shown(draft, reading)));
        }
    }
}

TEST(EditorOrderDraftPropertyTest, PuttingEveryItemBackEmptiesASectionOnlyDraft) {
    for (int seed = 0; seed < seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Randomness random(static_cast<unsigned>(seed));
        const auto reading = randomReading(random, {});
        EditorOrderDraft draft;
        for (int drop = 0; drop < dropsPerSeed && !HasFailure(); ++drop) {
            dropAndCheck(draft, randomDrop(random, reading, shown(draft, reading), 0), reading);
        }
        // Items that came from between the boundary and the toggle cannot go back there.
        for (const auto& item : reading) {
            if (item.section == H || item.section == V) {
                dropAndCheck(draft, into(item.id, item.section), reading);
            }
        }
        for (const auto& move : draft.moves) {
            const auto home = std::ranges::find(reading, move.id, &NativeMenuItem::id);
            ASSERT_NE(home, reading.end());
            EXPECT_EQ(home->section, B) << move.id << " still has a move";
        }
    }
}

TEST(EditorOrderDraftPropertyTest, UndoingEveryDropInReverseEmptiesTheDraft) {
    for (int seed = 0; seed < seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Randomness random(static_cast<unsigned>(seed));
        // Every item shown can go back to where it was: none starts between the boundary and
        // the toggle.
        const auto reading = randomReading(random, {.withBetween = false});
        EditorOrderDraft draft;
        std::vector<std::pair<std::string, std::vector<NativeMenuItem>>> history;
        for (int drop = 0; drop < dropsPerSeed && !HasFailure(); ++drop) {
            const auto move = randomDrop(random, reading, shown(draft, reading), 0.5);
            history.emplace_back(move.id, shown(draft, reading));
            dropAndCheck(draft, move, reading);
        }
        // Each undo drops the item precisely before the tile it stood before, or at the end.
        for (auto step = history.rbegin(); step != history.rend() && !HasFailure(); ++step) {
            const auto& [id, earlier] = *step;
            const auto at = std::ranges::find(earlier, id, &NativeMenuItem::id);
            if (at == earlier.end()) {
                continue;  // a drop of an unknown item changed nothing
            }
            const auto row = idsIn(earlier, at->section);
            const auto inRow = std::ranges::find(row, id);
            if (inRow == row.end()) {
                continue;  // on another display: it never moved
            }
            const auto next = std::next(inRow);
            dropAndCheck(
                draft, next == row.end() ? atEnd(id, at->section) : before(id, at->section, *next),
                reading);
            EXPECT_EQ(describe(shown(draft, reading)), describe(earlier));
        }
        EXPECT_EQ(draft.moves, std::vector<Move>{});
    }
}

}  // namespace
}  // namespace quorvane
