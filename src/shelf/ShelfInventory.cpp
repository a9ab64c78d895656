/*
 * Works out the shelf's list from values alone. `make` first drops readings whose process has
 * ended or now belongs to another bundle, then, if there is a position table, goes through the
 * running applications and adds remembered items for keys the reading did not match. The joined
 * list goes to PositionPlan for its order, and the hidden row is taken from that. Without a table,
 * or when ordering throws an Error, the hidden row is simply the items whose section is hidden.
 */
#include "shelf/ShelfInventory.h"

#include <algorithm>
#include <map>

#include "base/Error.h"
#include "items/NativeMenuSnapshot.h"
#include "layout/PositionPlan.h"

namespace quorvane {
namespace {

using platform::RunningApplication;

// Takes the text after the last slash, so a path ending in "/Contents/MacOS/Foo" gives "Foo". A
// path that ends in a slash gives none, not an empty name.
std::optional<std::string> executableName(const RunningApplication& app) {
    if (!app.executableURL || app.executableURL->empty()) {
        return std::nullopt;
    }
    const auto slash = app.executableURL->find_last_of('/');
    std::string name =
        slash == std::string::npos ? *app.executableURL : app.executableURL->substr(slash + 1);
    return name.empty() ? std::nullopt : std::optional(name);
}

std::string shownName(const RunningApplication& app) {
    return app.localizedName.value_or(app.bundleIdentifier.value_or(""));
}

// Step 2: the observed items whose application still runs as the same bundle.
std::vector<NativeMenuItem> stillRunning(const ShelfInventory::Inputs& inputs) {
    // The pointers refer into inputs.applications, which outlives this map. For a repeated process
    // identifier emplace keeps the first application.
    std::map<std::int32_t, const RunningApplication*> byPid;
    for (const auto& app : inputs.applications) {
        if (!app.isTerminated) {
            byPid.emplace(app.processIdentifier, &app);
        }
    }
    std::vector<NativeMenuItem> items;
    for (const auto& item : inputs.observed) {
        const auto found = byPid.find(item.processID);
        // The bundle is compared too, because the system can give an ended process's identifier to
        // another application. Two absent bundle identifiers count as equal.
        if (found != byPid.end() && found->second->bundleIdentifier == item.bundleIdentifier) {
            items.push_back(item);
        }
    }
    return items;
}

template <class T>
std::size_t countWhere(const std::vector<RunningApplication>& apps, T test) {
    return static_cast<std::size_t>(std::count_if(apps.begin(), apps.end(), test));
}

// Step 3 for one application: the remembered items of its table keys, or none when anything
// about it is in doubt.
std::vector<NativeMenuItem> rememberedItems(const RunningApplication& app,
                                            const std::vector<RunningApplication>& running,
                                            const PositionTable& positions,
                                            const std::vector<NativeMenuItem>& items,
                                            const std::set<std::string>& ownerNames) {
    const auto& bundle = app.bundleIdentifier;
    // The count includes the application itself, so more than one means a second running instance.
    // Keys name the bundle and not the process, so neither instance could claim them.
    if (!bundle || ownerNames.contains(*bundle) || countWhere(running, [&](const auto& other) {
                                                       return other.bundleIdentifier == bundle;
                                                   }) > 1) {
        return {};
    }
    const std::string name = shownName(app);
    auto keysWith = [&](const std::string& prefix) {
        std::vector<std::string> keys;
        // The table is sorted by key, so the keys sharing a prefix stand together, starting at
        // lower_bound.
        for (auto it = positions.lower_bound(prefix);
             it != positions.end() && it->first.starts_with(prefix); ++it) {
            keys.push_back(it->first);
        }
        return keys;
    };
    // The closing "::" keeps one bundle from matching a longer one: "status:com.a::" does not fit
    // "status:com.ab::x". Keys under the shown name are tried only when the bundle has none.
    std::string prefix = "status:" + *bundle + "::";
    std::vector<std::string> keys = keysWith(prefix);
    if (keys.empty()) {
        prefix = "status:" + name + "::";
        // Names need not be unique. Here the application must be the only running one shown under
        // this name, itself included in the count.
        if (countWhere(running, [&](const auto& other) { return shownName(other) == name; }) != 1) {
            return {};
        }
        keys = keysWith(prefix);
    }
    if (keys.empty()) {
        return {};
    }
    std::set<std::string> seen;
    for (const auto& item : items) {
        if (item.processID != app.processIdentifier) {
            continue;
        }
        // Every item the reading did see must have its key.
        if (!item.accessibilityIdentifier ||
            std::find(keys.begin(), keys.end(), prefix + *item.accessibilityIdentifier) ==
                keys.end()) {
            // One unmatched item drops the whole application: its unclaimed key could belong to
            // this very item, which would then be listed twice.
            return {};
        }
        seen.insert(*item.accessibilityIdentifier);
    }
    std::vector<NativeMenuItem> remembered;
    for (const auto& key : keys) {
        // The rest of the key plays the part of the accessibility identifier:
        // "status:com.a::Item-0" gives "Item-0".
        const std::string part = key.substr(prefix.size());
        if (seen.contains(part)) {
            continue;
        }
        NativeMenuItem item;
        item.id = ShelfInventory::rememberedIdentifier(app.processIdentifier, key);
        item.processID = app.processIdentifier;
        item.bundleIdentifier = bundle;
        item.appName = name;
        // The count covers keys already seen as well. With two keys, one of them seen, the other
        // item is still titled by its part.
        item.title = keys.size() == 1 ? name : part;
        item.accessibilityIdentifier = part;
        // No position is known for such an item. Since its section is not hidden, the fallback at
        // the end of `make` leaves it out of the hidden row.
        item.frame = Rect();
        item.section = NativeMenuSection::otherDisplay;
        item.isMovable = true;
        item.executableName = executableName(app);
        remembered.push_back(std::move(item));
    }
    return remembered;
}

}  // namespace

std::string ShelfInventory::rememberedIdentifier(std::int32_t pid, const std::string& key) {
    return "saved-" + std::to_string(pid) + "-" + key;
}

ShelfInventory ShelfInventory::make(const Inputs& inputs) {
    std::vector<NativeMenuItem> items = stillRunning(inputs);
    if (inputs.positions) {
        std::vector<RunningApplication> running;
        for (const auto& app : inputs.applications) {
            if (!app.isTerminated) {
                running.push_back(app);
            }
        }
        // Kept apart until the loop ends, so each call compares keys only with items from the
        // reading.
        std::vector<NativeMenuItem> added;
        for (const auto& app : running) {
            auto remembered =
                rememberedItems(app, running, *inputs.positions, items, inputs.ownerNames);
            added.insert(added.end(), remembered.begin(), remembered.end());
        }
        items.insert(items.end(), added.begin(), added.end());
        try {
            const auto ordered = PositionPlan::orderedItems(
                *inputs.positions, items, inputs.ownerNames, inputs.mainBundleIdentifier);
            // `items` is moved from only after both calls have succeeded, so the fallback below
            // still has the whole list, remembered items included.
            auto hidden = NativeMenuSnapshot::hiddenRow(items, ordered);
            return {std::move(items), std::move(hidden)};
        } catch (const Error&) {
            // Without an order from the table, the reading's own hidden section stands.
        }
    }
    std::vector<NativeMenuItem> hidden;
    for (const auto& item : items) {
        if (item.section == NativeMenuSection::hidden) {
            hidden.push_back(item);
        }
    }
    return {std::move(items), std::move(hidden)};
}

}  // namespace quorvane
