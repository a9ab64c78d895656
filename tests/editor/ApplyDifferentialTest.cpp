// Random small menu bars and random pending moves, applied through the position table on the
// simulated desktop. After a confirmed apply the bar the simulator lays out must show what the
// editor showed before it (every item's section, and the order wherever a move was precise);
// after a failed one the table file must hold exactly the bytes it held before.
//
// QUORVANE_EDITOR_SEEDS sets the number of seeds (a longer run); the default keeps the suite
// quick under the sanitizers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "editor/EditorFlowFixture.h"

namespace quorvane::test {
namespace {

constexpr int defaultSeeds = 200;

int seedCount() {
    if (const char* text = std::getenv("QUORVANE_EDITOR_SEEDS")) {
        const int seeds = std::atoi(text);
        if (seeds > 0) {
            return seeds;
        }
    }
    return defaultSeeds;
}

// "E0 E1 | | E2 clock!" with 2 to 6 extras split at random between hidden and visible.
std::string randomBar(std::mt19937& random) {
    const int extras = std::uniform_int_distribution(2, 6)(random);
    const int hidden = std::uniform_int_distribution(0, extras)(random);
    std::string bar;
    for (int i = 0; i < extras; ++i) {
        if (i == hidden) {
            bar += "| | ";
        }
        bar += "E" + std::to_string(i) + " ";
    }
    if (hidden == extras) {
        bar += "| | ";
    }
    return bar + "clock!";
}

// The words of a laid out bar, with the sections' marks.
std::string describe(const std::vector<NativeMenuItem>& items, bool withOrder) {
    std::vector<std::string> hidden;
    std::vector<std::string> visible;
    for (const auto& item : items) {
        if (item.section == NativeMenuSection::hidden) {
            hidden.push_back(item.title);
        } else if (item.section == NativeMenuSection::visible) {
            visible.push_back(item.title);
        }
    }
    if (!withOrder) {
        std::sort(hidden.begin(), hidden.end());
        std::sort(visible.begin(), visible.end());
    }
    std::string text;
    for (const auto& title : hidden) {
        text += title + " ";
    }
    text += "|";
    for (const auto& title : visible) {
        text += " " + title;
    }
    return text;
}

class ApplyDifferentialTest : public EditorFlowTest {
  protected:
    // The simulator's bar as items: the extras' titles with the sections their places give.
    std::vector<NativeMenuItem> simulatedItems() {
        std::vector<NativeMenuItem> items;
        auto section = NativeMenuSection::hidden;
        std::istringstream words(laidOut());
        int marks = 0;
        for (std::string word; words >> word;) {
            if (word == "|") {
                section = ++marks == 1 ? NativeMenuSection::between : NativeMenuSection::visible;
                continue;
            }
            NativeMenuItem item;
            item.title = word;
            item.section = section;
            items.push_back(item);
        }
        return items;
    }

    // A place the editor's drop slots offer: before a movable item of the section, or its end
    // where nothing stays last (the hidden section); an otherwise empty section takes it first.
    static std::optional<std::string> randomPlace(const std::vector<NativeMenuItem>& shown,
                                                  const NativeMenuItem& item,
                                                  NativeMenuSection section, std::mt19937& random) {
        std::vector<std::optional<std::string>> places;
        std::optional<std::string> first;
        for (const auto& other : shown) {
            if (other.section != section || other.id == item.id) {
                continue;
            }
            first = first.value_or(other.id);
            if (other.isMovable) {
                places.push_back(other.id);
            }
        }
        if (section == NativeMenuSection::hidden || !first) {
            places.push_back(std::nullopt);
        } else if (places.empty()) {
            places.push_back(first);
        }
        return places[random() % places.size()];
    }

    // Stages up to three random moves; answers whether any is pending.
    bool randomMoves(std::mt19937& random) {
        const auto count = std::uniform_int_distribution(1, 3)(random);
        for (int i = 0; i < count; ++i) {
            const auto shown = model_->items();
            std::vector<NativeMenuItem> movable;
            for (const auto& item : shown) {
                if (item.isMovable) {
                    movable.push_back(item);
                }
            }
            if (movable.empty()) {
                return false;
            }
            const auto& item = movable[random() % movable.size()];
            const auto section =
                random() % 2 ? NativeMenuSection::visible : NativeMenuSection::hidden;
            if (random() % 2) {
                model_->move(item.id, section);
            } else {
                model_->move(item.id, section, randomPlace(shown, item, section, random));
            }
        }
        return !model_->draft()->moves.empty();
    }
};

TEST_F(ApplyDifferentialTest, ConfirmedAppliesShowTheRequestAndFailedOnesLeaveTheTableAsItWas) {
    const int seeds = seedCount();
    int confirmed = 0;
    int failed = 0;
    // Failures the system did not cause, by message (with the first seed): plans that refused.
    std::map<std::string, std::pair<int, int>> refusals;
    for (int seed = 0; seed < seeds; ++seed) {
        std::mt19937 random(static_cast<std::uint32_t>(seed));
        const auto bar = randomBar(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + bar);
        start(barDesktop(bar, tableSystem));
        open();
        if (!randomMoves(random)) {
            continue;
        }
        const bool precise = model_->draft()->hasPreciseMove();
        const auto requested = describe(model_->items(), precise);
        // Now and then the system does not take the new table.
        const bool ignored = random() % 5 == 0;
        desktop_->world().setPositionTableIgnored(ignored);
        const auto before = tableBytes();

        const auto applied = applyAndWait();

        ASSERT_TRUE(applied.result.has_value());
        if (*applied.result) {
            ++confirmed;
            EXPECT_FALSE(ignored && tableBytes() != before) << "confirmed without taking effect";
            EXPECT_EQ(describe(simulatedItems(), precise), requested);
        } else {
            ++failed;
            if (!ignored) {
                auto& [count, first] =
                    refusals.try_emplace(model_->message()->value_or(""), 0, seed).first->second;
                ++count;
            }
            EXPECT_EQ(tableBytes(), before);
            EXPECT_TRUE(model_->applyFailed().get());
            EXPECT_FALSE(model_->draft()->moves.empty());
        }
        if (HasFailure()) {
            break;  // one seed's story is enough to read
        }
    }
    RecordProperty("confirmed", confirmed);
    RecordProperty("failed", failed);
    std::cout << "seeds " << seeds << ": " << confirmed << " confirmed, " << failed << " failed\n";
    for (const auto& [message, refused] : refusals) {
        std::cout << "  refused " << refused.first << "x (first seed " << refused.second
                  << "): " << message << "\n";
    }
    EXPECT_GT(confirmed, 0);
    EXPECT_GT(failed, 0);
}

}  // namespace
}  // namespace quorvane::test
