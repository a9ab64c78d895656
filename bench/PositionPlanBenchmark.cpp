// The planners and the identity matching on a large table: 500 keys, 60 items on the menu bar.
// TableCopy, a plain copy of the same table, is the baseline: each planner is meant to stay
// within ten times it.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "base/StringTable.h"
#include "layout/PositionPlan.h"

namespace quorvane {
namespace {

// Builds one made-up menu bar with its position table, then times a copy of that table, the
// matching of items to keys and the two planners on it. Each benchmark calls makeBar before its
// loop and holds the result const, so building the bar stays out of the timing and an iteration
// never starts from what an earlier one planned.
const std::string appBundle = "com.quorvane.Quorvane";
// Built from appBundle, so it has to stay below it: constants at namespace scope in one file are
// initialized in the order they are written.
const std::set<std::string> ownerNames = {appBundle, "Quorvane"};

struct Bar {
    PositionTable positions;
    std::vector<NativeMenuItem> items;
    std::map<std::string, NativeMenuSection> changes;
    std::map<NativeMenuSection, std::vector<std::string>> order;
};

// 20 hidden, 20 between and 20 visible items; five of those between move to hidden and five to
// visible. The other 438 keys belong to applications that are not running.
Bar makeBar() {
    Bar bar;
    bar.positions["status:" + appBundle + "::Boundary"] = 1000;
    bar.positions["status:" + appBundle + "::Toggle"] = 2000;
    for (int i = 0; i < 60; ++i) {
        const auto section = i < 20   ? NativeMenuSection::hidden
                             : i < 40 ? NativeMenuSection::between
                                      : NativeMenuSection::visible;
        // The weights keep the groups apart around the boundary at 1000 and the toggle at 2000:
        // hidden items get 100 to 860, those between 1010 to 1770, visible ones 2010 to 2770.
        const double weight = i < 20   ? 100 + 40 * i
                              : i < 40 ? 1010 + 40 * (i - 20)
                                       : 2010 + 40 * (i - 40);
        NativeMenuItem item;
        item.id = "item-" + std::to_string(i);
        item.processID = 1000 + i;
        item.bundleIdentifier = "com.app" + std::to_string(i);
        item.appName = "App " + std::to_string(i);
        item.title = item.appName;
        item.accessibilityIdentifier = "extra" + std::to_string(i);
        item.frame = Rect(100 + 25.0 * i, 0, 22, 24);
        item.section = section;
        bar.positions["status:" + *item.bundleIdentifier + "::" + *item.accessibilityIdentifier] =
            weight;
        bar.items.push_back(item);
    }
    // Bounded by the table's size, not by i: the two own keys and 60 items make 62, so i runs from
    // 0 to 437 and the table ends at exactly 500.
    for (int i = 0; bar.positions.size() < 500; ++i) {
        bar.positions["status:com.stopped" + std::to_string(i) + "::x"] = 3000 + i;
    }
    // Items 30 to 39 get no change and are in neither order list, so nothing asks them to move.
    for (int i = 20; i < 30; ++i) {
        bar.changes[bar.items[i].id] =
            i < 25 ? NativeMenuSection::hidden : NativeMenuSection::visible;
    }
    auto& hidden = bar.order[NativeMenuSection::hidden];
    auto& visible = bar.order[NativeMenuSection::visible];
    for (int i = 0; i < 20; ++i) {
        hidden.push_back(bar.items[i].id);
        // The five newcomers go in after item 10, so hidden reads 0 to 10, 20 to 24, 11 to 19:
        // they need places among existing neighbours, not just at an end.
        if (i == 10) {
            for (int k = 20; k < 25; ++k) {
                hidden.push_back(bar.items[k].id);
            }
        }
    }
    for (int k = 25; k < 30; ++k) {
        visible.push_back(bar.items[k].id);
    }
    for (int i = 40; i < 60; ++i) {
        visible.push_back(bar.items[i].id);
    }
    return bar;
}

const StringTable& strings() {
    // Loaded on the first call and kept, so later iterations don't read the files again.
    static const StringTable table =
        StringTable::load(std::filesystem::path(QUORVANE_RESOURCE_DIR) / "strings", {"en"});
    return table;
}

void TableCopy(benchmark::State& state) {
    const auto bar = makeBar();
    for (auto _ : state) {
        PositionTable copy = bar.positions;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(TableCopy);

void Identities(benchmark::State& state) {
    const auto bar = makeBar();
    const auto anchors = PositionPlan::anchors(bar.positions, ownerNames, appBundle);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PositionPlan::identities(bar.positions, bar.items, bar.items,
                                                          ownerNames, anchors, std::nullopt));
    }
}
BENCHMARK(Identities);

void SectionPlanner(benchmark::State& state) {
    const auto bar = makeBar();
    for (auto _ : state) {
        // Gets the wanted sections only; OrderPlanner below passes bar.order as well.
        benchmark::DoNotOptimize(PositionPlan::updates(bar.positions, bar.items, bar.changes,
                                                       ownerNames, appBundle, strings()));
    }
}
BENCHMARK(SectionPlanner);

void OrderPlanner(benchmark::State& state) {
    const auto bar = makeBar();
    for (auto _ : state) {
        benchmark::DoNotOptimize(PositionPlan::orderedUpdates(
            bar.positions, bar.items, bar.changes, bar.order, ownerNames, appBundle,
            PositionPlan::AliasPreference::executable, strings()));
    }
}
BENCHMARK(OrderPlanner);

}  // namespace
}  // namespace quorvane
