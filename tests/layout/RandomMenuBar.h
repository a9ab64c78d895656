/*
 * Builds complete planner inputs from a seed, in stages that each lean on what came before.
 * RandomMenuBarMaker::make first lays out items with their sections, then derives a weight table
 * from those sections, then chooses moves and wanted orders for the same items, and last picks a
 * shelf item and an interval. All stages draw from one shared generator, so an added, removed or
 * reordered draw changes the values that follow it for a given seed. Calling make again on the
 * same maker continues the sequence and gives a different bar.
 */
#pragma once

// Seeded random menu bars for the planners: a table, a reading of the bar, and moves. Most are
// plausible (weights in screen order, keys under the owners' names) so that the planners get
// past their checks; a few carry the faults they must refuse (swapped or non-finite weights,
// shared names, missing anchors, repeated identifiers, orders that name nobody).
//
// Everything comes from one std::mt19937_64 through plain arithmetic, so a seed gives the same
// case on every standard library.

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "items/NativeMenuItem.h"
#include "layout/PositionPlan.h"

namespace quorvane::test {

struct RandomMenuBar {
    PositionTable positions;
    // The vector runs from left to right. The keys of changes and the lists in order refer to
    // these items by id, and picked refers to them by index.
    std::vector<NativeMenuItem> items;
    std::map<std::string, NativeMenuSection> changes;
    std::map<NativeMenuSection, std::vector<std::string>> order;
    std::set<std::string> ownerNames;
    std::optional<std::string> bundleIdentifier;
    std::optional<PositionPlan::AliasPreference> fallback;
    // Zero also stands for an empty bar, so check that items is not empty before using it as an
    // index.
    std::size_t picked = 0;  // the item the shelf reveals
    // An interval and a count for allocate.
    double from = 0;
    // Equal to from when the drawn distance is 0, and below it when the direction is descending.
    double to = 0;
    std::size_t count = 1;
    WeightDirection direction = WeightDirection::ascending;
};

class RandomMenuBarMaker {
  public:
    explicit RandomMenuBarMaker(std::uint64_t seed) : random_(seed) {}

    RandomMenuBar make() {
        RandomMenuBar bar;
        bar.ownerNames = {"com.quorvane.Quorvane", "Quorvane"};
        bar.bundleIdentifier =
            chance(90) ? std::optional<std::string>("com.quorvane.Quorvane") : std::nullopt;
        // Must be set before makeTable runs, because slot reads it to turn a position into a
        // weight.
        bar.direction = chance(50) ? WeightDirection::ascending : WeightDirection::descending;
        makeItems(bar);
        makeTable(bar);
        makeMoves(bar);
        bar.fallback = pick<std::optional<PositionPlan::AliasPreference>>(
            {std::nullopt, PositionPlan::AliasPreference::executable,
             PositionPlan::AliasPreference::bundle});
        bar.picked = pickForShelf(bar);
        bar.from = static_cast<double>(below(2000)) - 1000;
        // The interval runs the way weights grow to the right. With from at -200 and a draw of 30,
        // ascending gives -170 and descending gives -230.
        bar.to = bar.from + (ascending(bar) ? 1.0 : -1.0) * static_cast<double>(below(50));
        bar.count = 1 + below(5);
        return bar;
    }

  private:
    struct App {
        std::optional<std::string> bundle;
        std::string name;
        std::optional<std::string> executable;
        std::int32_t pid;
    };

    static bool ascending(const RandomMenuBar& bar) {
        return bar.direction == WeightDirection::ascending;
    }
    // The bound must not be 0. A plain remainder is used because std::uniform_int_distribution may
    // turn the same engine output into different numbers on different standard libraries.
    std::uint64_t below(std::uint64_t bound) { return random_() % bound; }
    // Takes one draw even for a tiny percentage. chance(4) holds for the remainders 0 to 3 out of
    // 0 to 99.
    bool chance(int percent) { return below(100) < static_cast<std::uint64_t>(percent); }
    template <typename T>
    T pick(std::initializer_list<T> choices) {
        // The list must hold at least one choice, or below would divide by zero. Repeating a
        // choice in the list raises its odds.
        return *(choices.begin() + below(choices.size()));
    }

    static const std::vector<App>& apps() {
        static const std::vector<App> list = {
            {"com.a", "Alpha", "alpha", 101},
            {"com.b", "Beta", std::nullopt, 102},
            {std::nullopt, "Gamma", "gamma", 103},
            {"com.d", "Alpha", "delta", 104},  // shares its name with com.a
            {"com.apple.controlcenter", "Control Center", "ControlCenter", 105},
            {"com.f", "com.f", std::nullopt, 106},
            {"com.other", "Quorvane", std::nullopt, 107},  // named like this application
            {"com.tool", "Tool", "tool", 108},
            {"com.apple.systemuiserver", "SystemUIServer", std::nullopt, 109},
        };
        return list;
    }

    // Mostly a hidden item, as the shelf offers.
    std::size_t pickForShelf(const RandomMenuBar& bar) {
        std::vector<std::size_t> hidden;
        for (std::size_t i = 0; i < bar.items.size(); ++i) {
            if (bar.items[i].section == NativeMenuSection::hidden) {
                hidden.push_back(i);
            }
        }
        // The draw happens only when something is hidden. The other path picks from all items, so
        // it can still land on a hidden one.
        if (!hidden.empty() && chance(80)) {
            return hidden[below(hidden.size())];
        }
        return bar.items.empty() ? 0 : below(bar.items.size());
    }

    std::string uid() {
        // A pool of twenty numbered names and eight fixed ones is small enough that items of one
        // bar often share an identifier.
        if (chance(50)) {
            return "u" + std::to_string(below(20));
        }
        return pick<const char*>({"a", "b", "item", "Item-0", "com.apple.menuextra.battery",
                                  "com.apple.menuextra.clock", "wifi", "Clock"});
    }

    // Items left to right; their sections follow the screen, a few on another display.
    void makeItems(RandomMenuBar& bar) {
        const std::size_t n = below(11);
        double x = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const auto& app = apps()[below(apps().size())];
            NativeMenuItem item;
            // The chance is drawn before i is tested, so the first item uses up a draw too. The
            // test of i keeps below from getting a bound of 0.
            item.id = chance(2) && i > 0 ? bar.items[below(i)].id : "item" + std::to_string(i);
            // The replacement lies between 100 and 109, so it can be another listed app's process
            // or 100, which no listed app has.
            item.processID = chance(10) ? static_cast<std::int32_t>(100 + below(10)) : app.pid;
            item.bundleIdentifier = app.bundle;
            item.appName = app.name;
            item.executableName = app.executable;
            item.accessibilityIdentifier = chance(75) ? std::optional(uid()) : std::nullopt;
            item.title = item.id;
            item.isMovable = chance(96);
            // Items are 24 wide: a step of 30 leaves a gap of 6, while a step of 5 overlaps the
            // neighbour by 19.
            x += chance(8) ? 5 : 30;  // sometimes overlapping its left neighbour
            item.frame = Rect(x, chance(5) ? 40 : 0, 24, 24);
            if (chance(4)) {
                // Frames that cannot be used for ordering or hit tests: no width, no height, or a
                // position that is infinite or not a number.
                item.frame = pick<Rect>({Rect(x, 0, 0, 24), Rect(x, 0, 24, 0),
                                         Rect(std::numeric_limits<double>::infinity(), 0, 24, 24),
                                         Rect(std::nan(""), 0, 24, 24)});
            }
            bar.items.push_back(std::move(item));
        }
        // Sections in screen order: hidden, then between, then visible.
        const auto firstBetween = n == 0 ? 0 : below(n + 1);
        // Both bounds may equal n, which leaves the later sections empty. With n = 5, firstBetween
        // = 2 and a draw of 1, firstVisible is 3: items 0 and 1 are hidden, 2 is between, 3 and 4
        // are visible.
        const auto firstVisible =
            firstBetween + (n - firstBetween == 0 ? 0 : below(n - firstBetween + 1));
        for (std::size_t i = 0; i < n; ++i) {
            auto& item = bar.items[i];
            item.section = i < firstBetween   ? NativeMenuSection::hidden
                           : i < firstVisible ? NativeMenuSection::between
                                              : NativeMenuSection::visible;
            // The section changes while the frame stays, so for a few items the section
            // contradicts the screen order.
            if (chance(6)) {
                item.section = pick<NativeMenuSection>(
                    {NativeMenuSection::otherDisplay, NativeMenuSection::hidden,
                     NativeMenuSection::visible, NativeMenuSection::between});
            }
        }
    }

    // The weight of the k-th slot from the left.
    double slot(const RandomMenuBar& bar, std::size_t k) const {
        // Slot 0 weighs 10 when ascending and 990 when descending. The gap of 10 leaves room for
        // the small offsets that makeTable adds without reaching the next slot.
        const double w = 10.0 * static_cast<double>(k + 1);
        return ascending(bar) ? w : 1000 - w;
    }

    void makeTable(RandomMenuBar& bar) {
        // Slots along the bar: hidden items, boundary, between items, toggle, visible items,
        // then the clock.
        std::size_t next = 0;
        std::optional<double> boundary;
        std::optional<double> toggle;
        std::vector<double> weights(bar.items.size());
        for (std::size_t i = 0; i < bar.items.size(); ++i) {
            const auto section = bar.items[i].section;
            // Each anchor takes a slot just before the first item that belongs to its right.
            // Ascending with one hidden, one between and one visible item gives 10, boundary 20,
            // 30, toggle 40, 50 and clock 60. The boundary is tested first, so it stays left of
            // the toggle even when no item lies between them.
            if (!boundary && section != NativeMenuSection::hidden) {
                boundary = slot(bar, next++);
            }
            if (!toggle && section == NativeMenuSection::visible) {
                toggle = slot(bar, next++);
            }
            // The half makes some weights fractional and keeps their order.
            weights[i] = slot(bar, next++) + (chance(10) ? 0.5 : 0);
        }
        // No item called for the anchors, so they go after the last one, still boundary before
        // toggle.
        if (!boundary) {
            boundary = slot(bar, next++);
        }
        if (!toggle) {
            toggle = slot(bar, next++);
        }
        const double clock = slot(bar, next++);

        // Faults in the weights.
        if (weights.size() >= 2 && chance(10)) {
            // Both draws may give the same index, and then the swap changes nothing.
            const auto a = below(weights.size());
            const auto b = below(weights.size());
            std::swap(weights[a], weights[b]);
        }
        if (!weights.empty() && chance(5)) {
            // An exact tie with the boundary leaves the item's side undecided by weight.
            weights[below(weights.size())] = *boundary;
        }
        if (!weights.empty() && chance(5)) {
            const auto a = below(weights.size());
            const auto b = below(weights.size());
            weights[a] = weights[b];
        }

        const std::string owner =
            pick<const char*>({"com.quorvane.Quorvane", "com.quorvane.Quorvane",
                               "com.quorvane.Quorvane", "Quorvane"});
        if (!chance(4)) {
            bar.positions["status:" + owner + "::Boundary"] = *boundary;
        }
        if (!chance(4)) {
            // Now and then the toggle gets the boundary's weight, so the two anchors have no
            // order.
            bar.positions["status:" + owner + "::Toggle"] = chance(3) ? *boundary : *toggle;
        }
        if (chance(5)) {
            // Adds a second toggle under the other owner name. When the owner drawn above is
            // already Quorvane, the key is the same and this just moves that toggle by 1.
            bar.positions["status:Quorvane::Toggle"] = *toggle + 1;
        }

        for (std::size_t i = 0; i < bar.items.size(); ++i) {
            const auto& item = bar.items[i];
            if (chance(8)) {
                continue;  // not in the table
            }
            std::vector<std::string> names;
            for (const auto& name :
                 {item.bundleIdentifier, std::optional(item.appName), item.executableName}) {
                // The app name is filled in for each listed app, so names ends up with at least
                // one entry and the draw below has a valid bound.
                if (name && !name->empty()) {
                    names.push_back(*name);
                }
            }
            // A fresh identifier in place of the item's own gives a key that may match no item, or
            // a different one.
            const std::string id =
                item.accessibilityIdentifier && chance(92) ? *item.accessibilityIdentifier : uid();
            const std::size_t stored = chance(25) ? 2 : 1;
            for (std::size_t k = 0; k < stored; ++k) {
                const auto& name = names[below(names.size())];
                // A second entry stays within 3 of the first, well inside the gap of 10. If the
                // same name is drawn twice the key is the same, and the later weight replaces the
                // earlier one.
                const double weight = k == 0 ? weights[i] : weights[i] + (chance(50) ? 0.25 : 3);
                bar.positions["status:" + name + "::" + id] = weight;
            }
            if (item.bundleIdentifier && item.bundleIdentifier->starts_with("com.apple.") &&
                item.accessibilityIdentifier && chance(60)) {
                auto module = *item.accessibilityIdentifier;
                if (module.starts_with("com.apple.menuextra.")) {
                    // Twenty is the length of the prefix, so com.apple.menuextra.battery becomes
                    // battery.
                    module.erase(0, 20);
                }
                if (chance(50) && !module.empty()) {
                    // Clearing this bit turns an ASCII small letter into its capital, battery into
                    // Battery, and leaves a capital as it is. The identifiers drawn by uid all
                    // start with a letter.
                    module[0] = static_cast<char>(module[0] & ~0x20);
                }
                bar.positions["module:" + module + (chance(10) ? "x" : "")] = weights[i] + 0.125;
            }
        }

        if (chance(60)) {
            const std::string key = pick<const char*>(
                {"module:clock", "module:Clock", "status:com.apple.controlcenter::Clock",
                 "status:com.apple.menubaragent::com.apple.menuextra.clock"});
            // The key may already exist, for instance from an item of Control Center called Clock,
            // and then the clock's weight replaces that item's.
            bar.positions[key] = clock;
        }
        if (chance(8)) {
            // Two further to the right in either direction: added when ascending, taken off when
            // descending. It replaces an existing module:clock or stands beside a clock stored
            // under another key.
            bar.positions["module:clock"] = clock + (ascending(bar) ? 2 : -2);
        }
        for (std::size_t k = below(4); k > 0; --k) {
            const auto key = "status:com.stopped" + std::to_string(below(5)) + "::x";
            // Up to three entries for applications that have no item on the bar. The slot may lie
            // up to three places past the last one used, so leftovers also land right of the
            // clock.
            bar.positions[key] = slot(bar, below(next + 3)) + 0.75;
        }
        if (chance(5)) {
            // Three broken shapes: no separator, an empty name, and an empty identifier.
            const std::string key =
                pick<const char*>({"status:broken", "status:::x", "status:a::"});
            bar.positions[key] = slot(bar, below(next + 1)) + 0.375;
        }
        if (chance(3)) {
            auto& any = bar.positions.begin()->second;
            any = pick<double>({std::numeric_limits<double>::infinity(), std::nan("")});
        }
    }

    void makeMoves(RandomMenuBar& bar) {
        // This index is sure to get a change, so a bar with items has at least one move to plan.
        const auto always = bar.items.empty() ? 0 : below(bar.items.size());
        for (std::size_t i = 0; i < bar.items.size(); ++i) {
            const auto& item = bar.items[i];
            if (i == always || chance(25)) {
                // The target may be the section the item is already in. Items sharing an id share
                // one entry, and the last one decides it.
                bar.changes[item.id] = chance(4)    ? NativeMenuSection::between
                                       : chance(50) ? NativeMenuSection::hidden
                                                    : NativeMenuSection::visible;
            }
        }
        if (chance(4)) {
            bar.changes["nobody"] = NativeMenuSection::hidden;
        }
        // Each section's wanted order: its items on screen, the ones moved away taken out, the
        // ones moved in put at random places.
        for (const auto section : {NativeMenuSection::hidden, NativeMenuSection::visible}) {
            std::vector<std::string> list;
            for (const auto& item : bar.items) {
                const auto moved = bar.changes.find(item.id);
                // Keeps items without a change and those whose change names the section they are
                // in.
                if (item.section == section &&
                    (moved == bar.changes.end() || moved->second == section)) {
                    list.push_back(item.id);
                }
            }
            for (const auto& [id, target] : bar.changes) {
                const bool listed = std::find(list.begin(), list.end(), id) != list.end();
                // The lookup stops an item that stays put from being listed twice. In the
                // remaining cases a moved item is left out, which gives an incomplete order.
                if (target == section && !listed && chance(95)) {
                    // The bound is one more than the size, so the end is a possible place and an
                    // empty list works too.
                    list.insert(list.begin() + static_cast<std::ptrdiff_t>(below(list.size() + 1)),
                                id);
                }
            }
            if (!list.empty() && chance(4)) {
                list.push_back(list[below(list.size())]);
            }
            if (chance(3)) {
                list.push_back("stranger");
            }
            bar.order[section] = std::move(list);
        }
    }

    std::mt19937_64 random_;
};

}  // namespace quorvane::test
