#include "layout/PositionPlan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "base/Text.h"
#include "items/MenuItemPresentation.h"
#include "items/NativeMenuError.h"
#include "layout/PlacementError.h"

namespace quorvane {

namespace {

constexpr std::string_view statusPrefix = "status:";
constexpr std::string_view separator = "::";
constexpr std::string_view menuExtraPrefix = "com.apple.menuextra.";
constexpr std::array<std::string_view, 3> systemHosts = {
    "com.apple.menubaragent", "com.apple.controlcenter", "com.apple.systemuiserver"};

[[noreturn]] void fail(NativeMenuError::Case which) {
    throw NativeMenuError(which);
}

std::string lowercased(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

bool isSystemHost(const std::optional<std::string>& bundleIdentifier) {
    if (!bundleIdentifier) {
        return false;
    }
    const auto lower = lowercased(*bundleIdentifier);
    return std::find(systemHosts.begin(), systemHosts.end(), lower) != systemHosts.end();
}

bool allFinite(const PositionTable& positions) {
    return std::all_of(positions.begin(), positions.end(),
                       [](const auto& entry) { return std::isfinite(entry.second); });
}

bool distinctIdentifiers(const std::vector<NativeMenuItem>& items) {
    std::unordered_set<std::string> seen;
    for (const auto& item : items) {
        if (!seen.insert(item.id).second) {
            return false;
        }
    }
    return true;
}

std::optional<double> weightOf(const PositionTable& positions, std::string_view key) {
    const auto found = positions.find(key);
    return found == positions.end() ? std::nullopt : std::optional(found->second);
}

// The non-empty texts among an item's bundle identifier, application name and executable name.
std::vector<std::string> aliases(const NativeMenuItem& item) {
    std::vector<std::string> result;
    for (const auto* name :
         {item.bundleIdentifier ? &*item.bundleIdentifier : nullptr, &item.appName,
          item.executableName ? &*item.executableName : nullptr}) {
        if (name && !name->empty()) {
            result.push_back(*name);
        }
    }
    return result;
}

bool owns(const NativeMenuItem& item, std::string_view alias) {
    const auto names = aliases(item);
    return std::find(names.begin(), names.end(), alias) != names.end();
}

std::size_t ownerCount(const std::vector<NativeMenuItem>& inventory, std::string_view alias) {
    return static_cast<std::size_t>(std::count_if(
        inventory.begin(), inventory.end(), [&](const auto& item) { return owns(item, alias); }));
}

// Every item that owns `owner` belongs to the application of `item`.
bool trustedOwner(std::string_view owner, const NativeMenuItem& item,
                  const std::vector<NativeMenuItem>& inventory) {
    return std::all_of(inventory.begin(), inventory.end(), [&](const NativeMenuItem& other) {
        if (!owns(other, owner)) {
            return true;
        }
        if (item.bundleIdentifier) {
            return other.bundleIdentifier == item.bundleIdentifier;
        }
        return other.processID == item.processID;
    });
}

bool hasFrame(const Rect& frame) {
    return std::isfinite(frame.minX()) && std::isfinite(frame.maxX()) &&
           std::isfinite(frame.midY()) && frame.width > 0 && frame.height > 0;
}

bool consistent(const PositionPlan::Anchors& anchors, double weight, NativeMenuSection section) {
    return section != NativeMenuSection::otherDisplay && anchors.section(weight) == section;
}

std::string titleOf(const NativeMenuItem& item, const StringTable& strings) {
    return MenuItemPresentation(item, strings).title();
}

// Weights sorted left to right on the menu bar.
std::vector<double> leftToRight(std::vector<double> weights, bool ascending) {
    std::sort(weights.begin(), weights.end(),
              [ascending](double a, double b) { return ascending ? a < b : a > b; });
    return weights;
}

// The representable double next to `value`, one step to the right (or left) in weights.
double stepRight(double value, bool ascending) {
    return std::nextafter(value, ascending ? std::numeric_limits<double>::infinity()
                                           : -std::numeric_limits<double>::infinity());
}
double stepLeft(double value, bool ascending) {
    return stepRight(value, !ascending);
}

}  // namespace

std::optional<StatusKey> StatusKey::parse(std::string_view key) {
    if (!key.starts_with(statusPrefix)) {
        return std::nullopt;
    }
    const auto rest = key.substr(statusPrefix.size());
    const auto split = rest.find(separator);
    if (split == std::string_view::npos) {
        return std::nullopt;
    }
    StatusKey result{std::string(rest.substr(0, split)),
                     std::string(rest.substr(split + separator.size()))};
    if (result.owner.empty() || result.uid.empty()) {
        return std::nullopt;
    }
    return result;
}

std::optional<NativeMenuSection> PositionPlan::Anchors::section(double weight) const {
    if (std::isnan(weight) || weight == boundaryWeight || weight == toggleWeight) {
        return std::nullopt;
    }
    if (isLeft(weight, boundaryWeight)) {
        return NativeMenuSection::hidden;
    }
    if (isLeft(toggleWeight, weight)) {
        return NativeMenuSection::visible;
    }
    return NativeMenuSection::between;
}

bool PositionPlan::isClockKey(std::string_view key) {
    if (lowercased(key) == "module:clock") {
        return true;
    }
    const auto status = StatusKey::parse(key);
    if (!status) {
        return false;
    }
    const auto owner = lowercased(status->owner);
    const auto uid = lowercased(status->uid);
    return std::find(systemHosts.begin(), systemHosts.end(), owner) != systemHosts.end() &&
           (uid == "clock" || uid == "com.apple.menuextra.clock");
}

PositionPlan::Anchors PositionPlan::anchors(const PositionTable& positions,
                                            const std::set<std::string>& ownerNames,
                                            const std::optional<std::string>& bundleIdentifier) {
    const auto boundaryKey = [](std::string_view owner) {
        return std::string(statusPrefix) + std::string(owner) + "::Boundary";
    };
    const auto toggleKey = [](std::string_view owner) {
        return std::string(statusPrefix) + std::string(owner) + "::Toggle";
    };
    const auto hasAnchor = [&](std::string_view owner) {
        return positions.contains(boundaryKey(owner)) || positions.contains(toggleKey(owner));
    };

    std::optional<std::string> owner;
    if (bundleIdentifier && hasAnchor(*bundleIdentifier)) {
        owner = bundleIdentifier;
    } else {
        std::vector<std::string> found;
        std::copy_if(ownerNames.begin(), ownerNames.end(), std::back_inserter(found), hasAnchor);
        if (found.size() == 1) {
            owner = found.front();
        }
    }
    if (!owner) {
        throw PlacementError("anchor", "Boundary / Toggle");
    }
    const auto boundary = weightOf(positions, boundaryKey(*owner));
    const auto toggle = weightOf(positions, toggleKey(*owner));
    if (boundary && toggle) {
        if (*boundary == *toggle) {
            throw PlacementError("anchorOrder", "");
        }
        return Anchors{boundaryKey(*owner), toggleKey(*owner), *boundary, *toggle};
    }
    throw PlacementError("anchor", boundary ? "Toggle" : "Boundary");
}

std::map<std::string, std::string> PositionPlan::identities(
    const PositionTable& positions, const std::vector<NativeMenuItem>& candidates,
    const std::vector<NativeMenuItem>& inventory, const std::set<std::string>& ownerNames,
    const std::optional<Anchors>& observed, std::optional<AliasPreference> fallback) {
    // The table's status-item keys, parsed once.
    std::vector<std::pair<std::string, StatusKey>> statusKeys;
    for (const auto& [key, weight] : positions) {
        if (auto status = StatusKey::parse(key)) {
            statusKeys.emplace_back(key, std::move(*status));
        }
    }
    std::unordered_map<std::string, std::size_t> ownerCounts;
    const auto ownedOnce = [&](const std::string& owner) {
        auto found = ownerCounts.find(owner);
        if (found == ownerCounts.end()) {
            found = ownerCounts.emplace(owner, ownerCount(inventory, owner)).first;
        }
        return found->second == 1;
    };
    const auto live = [&](const NativeMenuItem& item) {
        return observed && item.section != NativeMenuSection::otherDisplay;
    };

    // Phase 1: candidate keys.
    std::vector<std::vector<std::string>> lists(candidates.size());
    for (std::size_t index = 0; index < candidates.size(); ++index) {
        const auto& item = candidates[index];
        std::vector<const std::pair<std::string, StatusKey>*> keys;
        for (const auto& entry : statusKeys) {
            const auto& owner = entry.second.owner;
            if (!ownerNames.contains(owner) && owns(item, owner) &&
                (owner == item.bundleIdentifier || trustedOwner(owner, item, inventory))) {
                keys.push_back(&entry);
            }
        }
        std::vector<const std::pair<std::string, StatusKey>*> chosen;
        if (item.accessibilityIdentifier) {
            for (const auto* entry : keys) {
                if (entry->second.uid == *item.accessibilityIdentifier) {
                    chosen.push_back(entry);
                }
            }
        }
        if (chosen.empty() && keys.size() >= 2) {
            const bool oneUid = std::all_of(keys.begin(), keys.end(), [&](const auto* entry) {
                return entry->second.uid == keys.front()->second.uid;
            });
            const bool uniqueOwners = std::all_of(keys.begin(), keys.end(), [&](const auto* entry) {
                return ownedOnce(entry->second.owner);
            });
            if (oneUid && uniqueOwners) {
                chosen = keys;
            }
        }

        std::vector<std::string> list;
        if (!chosen.empty()) {
            if (live(item)) {
                for (const auto* entry : chosen) {
                    list.push_back(entry->first);
                }
            } else {
                for (const auto& name : {item.bundleIdentifier, std::optional(item.appName)}) {
                    if (name) {
                        for (const auto* entry : chosen) {
                            if (entry->second.owner == *name) {
                                list.push_back(entry->first);
                            }
                        }
                    }
                    if (!list.empty()) {
                        break;
                    }
                }
                if (list.empty()) {
                    for (const auto* entry : chosen) {
                        list.push_back(entry->first);
                    }
                }
            }
        } else {
            std::vector<const std::pair<std::string, StatusKey>*> unique;
            std::copy_if(keys.begin(), keys.end(), std::back_inserter(unique),
                         [&](const auto* entry) { return ownedOnce(entry->second.owner); });
            if (unique.size() == 1) {
                list.push_back(unique.front()->first);
            }
        }

        // The system's own extras are stored as modules named after their identifiers.
        if (isSystemHost(item.bundleIdentifier) && item.accessibilityIdentifier &&
            !item.accessibilityIdentifier->empty()) {
            std::string_view module = *item.accessibilityIdentifier;
            if (module.starts_with(menuExtraPrefix)) {
                module.remove_prefix(menuExtraPrefix.size());
            }
            const auto wanted = lowercased("module:" + std::string(module));
            for (const auto& [key, weight] : positions) {
                if (key.size() == wanted.size() && lowercased(key) == wanted) {
                    list.push_back(key);
                }
            }
        }

        std::vector<std::string> distinct;
        for (auto& key : list) {
            if (std::find(distinct.begin(), distinct.end(), key) == distinct.end()) {
                distinct.push_back(std::move(key));
            }
        }
        if (live(item) && distinct.size() > 1) {
            std::erase_if(distinct, [&](const std::string& key) {
                const auto weight = weightOf(positions, key);
                return !weight || !consistent(*observed, *weight, item.section);
            });
        }
        lists[index] = std::move(distinct);
    }

    // Phase 2: a key two candidates claim is nobody's.
    std::unordered_map<std::string, std::size_t> claims;
    for (const auto& list : lists) {
        for (const auto& key : list) {
            ++claims[key];
        }
    }
    for (auto& list : lists) {
        std::erase_if(list, [&](const std::string& key) { return claims[key] > 1; });
    }
    std::vector<std::optional<std::string>> identity(candidates.size());
    for (std::size_t index = 0; index < candidates.size(); ++index) {
        if (lists[index].size() == 1) {
            identity[index] = lists[index].front();
        }
    }

    // Phase 3: screen neighbours whose keys are known bound the weight of the key.
    if (observed) {
        std::vector<std::size_t> row;
        for (std::size_t index = 0; index < candidates.size(); ++index) {
            const auto& item = candidates[index];
            if (item.section != NativeMenuSection::otherDisplay && hasFrame(item.frame)) {
                row.push_back(index);
            }
        }
        std::stable_sort(row.begin(), row.end(), [&](std::size_t a, std::size_t b) {
            return candidates[a].frame.midX() < candidates[b].frame.midX();
        });
        const auto anchoredWeight = [&](std::size_t index) -> std::optional<double> {
            if (!identity[index]) {
                return std::nullopt;
            }
            const auto weight = weightOf(positions, *identity[index]);
            if (!weight || !consistent(*observed, *weight, candidates[index].section)) {
                return std::nullopt;
            }
            return weight;
        };
        bool progress = true;
        while (progress) {
            progress = false;
            for (const auto target : row) {
                if (identity[target] || lists[target].size() < 2) {
                    continue;
                }
                const auto& t = candidates[target];
                const auto besides = [&](const NativeMenuItem& e) {
                    return e.id != t.id && e.section == t.section &&
                           std::abs(e.frame.midY() - t.frame.midY()) < 10;
                };
                std::optional<double> leftWeight;
                for (auto at = row.rbegin(); at != row.rend(); ++at) {
                    const auto& e = candidates[*at];
                    if (besides(e) && t.frame.midX() > e.frame.midX() &&
                        e.frame.maxX() <= t.frame.minX() + 2) {
                        if ((leftWeight = anchoredWeight(*at))) {
                            break;
                        }
                    }
                }
                std::optional<double> rightWeight;
                for (const auto at : row) {
                    const auto& e = candidates[at];
                    if (besides(e) && e.frame.midX() > t.frame.midX() &&
                        t.frame.maxX() <= e.frame.minX() + 2) {
                        if ((rightWeight = anchoredWeight(at))) {
                            break;
                        }
                    }
                }
                if (!leftWeight && !rightWeight) {
                    continue;
                }
                if (leftWeight && rightWeight && !observed->isLeft(*leftWeight, *rightWeight)) {
                    continue;
                }
                std::vector<std::string> remaining;
                for (const auto& key : lists[target]) {
                    const auto weight = weightOf(positions, key);
                    if (weight && (!leftWeight || observed->isLeft(*leftWeight, *weight)) &&
                        (!rightWeight || observed->isLeft(*weight, *rightWeight))) {
                        remaining.push_back(key);
                    }
                }
                if (remaining.size() == 1) {
                    identity[target] = remaining.front();
                    progress = true;
                }
            }
        }
    }

    // Phase 4: an extra stored under both its bundle identifier and its executable name.
    if (fallback) {
        for (std::size_t index = 0; index < candidates.size(); ++index) {
            const auto& item = candidates[index];
            const auto& list = lists[index];
            if (identity[index] || list.size() < 2 || !item.bundleIdentifier ||
                !item.executableName || *item.bundleIdentifier == *item.executableName) {
                continue;
            }
            std::set<std::string> owners;
            std::optional<std::string> uid;
            bool sameUid = true;
            for (const auto& key : list) {
                const auto status = StatusKey::parse(key);
                if (!status || (uid && *uid != status->uid)) {
                    sameUid = false;
                    break;
                }
                uid = status->uid;
                owners.insert(status->owner);
            }
            if (!sameUid || owners != std::set{*item.bundleIdentifier, *item.executableName}) {
                continue;
            }
            const auto sharing = std::count_if(
                inventory.begin(), inventory.end(),
                [&](const auto& e) { return e.bundleIdentifier == item.bundleIdentifier; });
            if (sharing != 1) {
                continue;
            }
            const auto& preferred = *fallback == AliasPreference::executable
                                        ? *item.executableName
                                        : *item.bundleIdentifier;
            for (const auto& key : list) {
                if (StatusKey::parse(key)->owner == preferred) {
                    identity[index] = key;
                    break;
                }
            }
        }
    }

    std::map<std::string, std::string> result;
    for (std::size_t index = 0; index < candidates.size(); ++index) {
        if (identity[index]) {
            result.emplace(candidates[index].id, *identity[index]);
        }
    }
    return result;
}

std::vector<NativeMenuItem> PositionPlan::orderedItems(
    const PositionTable& positions, const std::vector<NativeMenuItem>& items,
    const std::set<std::string>& ownerNames, const std::optional<std::string>& bundleIdentifier) {
    if (!allFinite(positions) || !distinctIdentifiers(items)) {
        fail(NativeMenuError::Case::unverified);
    }
    const auto table = anchors(positions, ownerNames, bundleIdentifier);
    const auto keys = identities(positions, items, items, ownerNames, std::nullopt, std::nullopt);

    struct Placed {
        NativeMenuItem item;
        double weight;
    };
    std::vector<Placed> placed;
    for (const auto& item : items) {
        const auto key = keys.find(item.id);
        if (key == keys.end() || key->second == table.boundary || key->second == table.toggle) {
            continue;
        }
        const auto weight = weightOf(positions, key->second);
        if (!weight) {
            continue;
        }
        const auto section = table.section(*weight);
        if (!section) {
            continue;
        }
        placed.push_back({item, *weight});
        placed.back().item.section = *section;
    }
    std::stable_sort(placed.begin(), placed.end(), [&](const Placed& a, const Placed& b) {
        return table.isLeft(a.weight, b.weight);
    });
    std::vector<NativeMenuItem> result;
    result.reserve(placed.size());
    for (auto& entry : placed) {
        result.push_back(std::move(entry.item));
    }
    return result;
}

std::optional<std::vector<double>> PositionPlan::allocate(double a, double b, std::size_t count,
                                                          bool ascending) {
    const auto isLeft = [ascending](double x, double y) { return ascending ? x < y : x > y; };
    if (!std::isfinite(a) || !std::isfinite(b) || !isLeft(a, b) || count == 0) {
        return std::nullopt;
    }
    std::vector<double> values;
    values.reserve(count);
    for (std::size_t i = 1; i <= count; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(count + 1);
        const double g = t * b + (1 - t) * a;
        if (!std::isfinite(g) || !isLeft(a, g) || !isLeft(g, b)) {
            values.clear();
            break;
        }
        values.push_back(g);
    }
    if (values.size() == count) {
        return values;
    }
    // Too narrow for even spacing: the next representable doubles after `a`.
    double previous = a;
    for (std::size_t i = 0; i < count; ++i) {
        previous = stepRight(previous, ascending);
        if (!std::isfinite(previous) || !isLeft(previous, b)) {
            return std::nullopt;
        }
        values.push_back(previous);
    }
    return values;
}

PositionTable PositionPlan::updates(const PositionTable& positions,
                                    const std::vector<NativeMenuItem>& items,
                                    const std::map<std::string, NativeMenuSection>& changes,
                                    const std::set<std::string>& ownerNames,
                                    const std::optional<std::string>& bundleIdentifier,
                                    const StringTable& strings) {
    if (!allFinite(positions)) {
        fail(NativeMenuError::Case::unverified);
    }
    if (changes.empty()) {
        return {};
    }
    const auto table = anchors(positions, ownerNames, bundleIdentifier);
    std::vector<NativeMenuItem> row;
    std::copy_if(items.begin(), items.end(), std::back_inserter(row),
                 [](const auto& item) { return item.section != NativeMenuSection::otherDisplay; });
    if (!distinctIdentifiers(row)) {
        fail(NativeMenuError::Case::unverified);
    }
    const auto keys = identities(positions, row, items, ownerNames, table, std::nullopt);

    // The identified items of the row in screen order, with their weights.
    struct Placed {
        const NativeMenuItem* item;
        double weight;
    };
    std::vector<Placed> placed;
    for (const auto& item : row) {
        if (const auto key = keys.find(item.id); key != keys.end()) {
            if (const auto weight = weightOf(positions, key->second)) {
                placed.push_back({&item, *weight});
            }
        }
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.item->frame.midX() < b.item->frame.midX();
    });

    for (const auto& entry : placed) {
        if (changes.contains(entry.item->id) &&
            table.section(entry.weight) != entry.item->section) {
            throw PlacementError("side", titleOf(*entry.item, strings));
        }
    }
    for (std::size_t i = 0; i + 1 < placed.size(); ++i) {
        const auto& a = placed[i];
        const auto& b = placed[i + 1];
        const bool aMoves = changes.contains(a.item->id);
        if (!aMoves && !changes.contains(b.item->id)) {
            continue;
        }
        if (!(a.item->frame.maxX() <= b.item->frame.minX() + 2) ||
            !table.isLeft(a.weight, b.weight)) {
            throw PlacementError("peer", titleOf(aMoves ? *a.item : *b.item, strings));
        }
    }

    struct Move {
        const NativeMenuItem* item;
        std::string key;
        NativeMenuSection target;
    };
    std::vector<Move> moves;
    for (const auto& change : changes) {
        const auto& identifier = change.first;
        const auto target = change.second;
        if (target != NativeMenuSection::hidden && target != NativeMenuSection::visible) {
            fail(NativeMenuError::Case::unverified);
        }
        const auto item = std::find_if(row.begin(), row.end(),
                                       [&](const auto& entry) { return entry.id == identifier; });
        if (item == row.end()) {
            fail(NativeMenuError::Case::missing);
        }
        if (!item->isMovable) {
            throw PlacementError("identity", titleOf(*item, strings));
        }
        const auto key = keys.find(identifier);
        if (key == keys.end() || key->second == table.boundary || key->second == table.toggle) {
            throw PlacementError("identity", titleOf(*item, strings));
        }
        if (target != item->section) {
            moves.push_back({&*item, key->second, target});
        }
    }

    std::vector<double> remaining;
    for (const auto& entry : positions) {
        if (std::none_of(moves.begin(), moves.end(),
                         [&](const Move& m) { return m.key == entry.first; })) {
            remaining.push_back(entry.second);
        }
    }
    remaining = leftToRight(std::move(remaining), table.ascending());

    PositionTable result;
    for (const auto section : {NativeMenuSection::hidden, NativeMenuSection::visible}) {
        std::vector<const Move*> group;
        for (const auto& move : moves) {
            if (move.target == section) {
                group.push_back(&move);
            }
        }
        if (group.empty()) {
            continue;
        }
        std::stable_sort(group.begin(), group.end(), [](const Move* a, const Move* b) {
            return a->item->frame.midX() < b->item->frame.midX();
        });
        double lower = 0;
        double upper = 0;
        if (section == NativeMenuSection::visible) {
            const auto next = std::find_if(remaining.begin(), remaining.end(), [&](double w) {
                return table.isLeft(table.toggleWeight, w);
            });
            if (next == remaining.end()) {
                fail(NativeMenuError::Case::unverified);
            }
            lower = table.toggleWeight;
            upper = *next;
        } else {
            const auto previous = std::find_if(remaining.rbegin(), remaining.rend(), [&](double w) {
                return table.isLeft(w, table.boundaryWeight);
            });
            if (previous != remaining.rend()) {
                lower = *previous;
                upper = table.boundaryWeight;
            } else {
                // Nothing hidden yet: open a space left of the leftmost weight.
                const double first = remaining.front();
                const double room = std::max(1.0, std::abs(first));
                lower = table.ascending() ? first - room : first + room;
                upper = first;
            }
        }
        const double span = upper - lower;
        if (!std::isfinite(lower) || !std::isfinite(upper) || !std::isfinite(span)) {
            fail(NativeMenuError::Case::unverified);
        }
        const auto n = static_cast<double>(group.size());
        double previousValue = lower;
        for (std::size_t k = 1; k <= group.size(); ++k) {
            const double value = lower + static_cast<double>(k) / (n + 1) * span;
            if (!std::isfinite(value) || !table.isLeft(previousValue, value) ||
                !table.isLeft(value, upper)) {
                fail(NativeMenuError::Case::unverified);
            }
            result[group[k - 1]->key] = value;
            previousValue = value;
        }
    }
    return result;
}

PositionTable PositionPlan::orderedUpdates(
    const PositionTable& positions, const std::vector<NativeMenuItem>& items,
    const std::map<std::string, NativeMenuSection>& changes,
    const std::map<NativeMenuSection, std::vector<std::string>>& order,
    const std::set<std::string>& ownerNames, const std::optional<std::string>& bundleIdentifier,
    std::optional<AliasPreference> fallback, const StringTable& strings) {
    if (!allFinite(positions) || !distinctIdentifiers(items)) {
        fail(NativeMenuError::Case::unverified);
    }
    if (changes.empty()) {
        return {};
    }
    const auto table = anchors(positions, ownerNames, bundleIdentifier);
    const bool ascending = table.ascending();
    std::map<std::string, const NativeMenuItem*, std::less<>> byIdentifier;
    for (const auto& item : items) {
        byIdentifier.emplace(item.id, &item);
    }
    const auto keys = identities(positions, items, items, ownerNames, table, fallback);
    const auto keyOf = [&](const std::string& identifier) -> const std::string* {
        const auto found = keys.find(identifier);
        return found == keys.end() ? nullptr : &found->second;
    };
    const auto orderOf = [&](NativeMenuSection section) -> const std::vector<std::string>& {
        static const std::vector<std::string> none;
        const auto found = order.find(section);
        return found == order.end() ? none : found->second;
    };

    std::set<std::string> listed;
    for (const auto& [section, identifiers] : order) {
        for (const auto& identifier : identifiers) {
            if (!listed.insert(identifier).second || !byIdentifier.contains(identifier)) {
                fail(NativeMenuError::Case::unverified);
            }
        }
    }

    std::set<std::string> movedKeys;
    for (const auto& [identifier, target] : changes) {
        if (target != NativeMenuSection::hidden && target != NativeMenuSection::visible) {
            fail(NativeMenuError::Case::unverified);
        }
        const auto& wanted = orderOf(target);
        if (std::find(wanted.begin(), wanted.end(), identifier) == wanted.end()) {
            fail(NativeMenuError::Case::unverified);
        }
        const auto found = byIdentifier.find(identifier);
        if (found == byIdentifier.end()) {
            fail(NativeMenuError::Case::missing);
        }
        const auto& item = *found->second;
        if (!item.isMovable) {
            throw PlacementError("identity", titleOf(item, strings));
        }
        const auto* key = keyOf(identifier);
        if (!key || *key == table.boundary || *key == table.toggle) {
            throw PlacementError("identity", titleOf(item, strings));
        }
        const auto weight = weightOf(positions, *key);
        const auto section = weight ? table.section(*weight) : std::nullopt;
        if (!section ||
            (item.section != NativeMenuSection::otherDisplay && *section != item.section)) {
            throw PlacementError("side", titleOf(item, strings));
        }
        movedKeys.insert(*key);
    }

    std::vector<double> remaining;
    std::vector<double> clock;
    for (const auto& [key, weight] : positions) {
        if (!movedKeys.contains(key)) {
            remaining.push_back(weight);
        }
        if (isClockKey(key) && std::find(clock.begin(), clock.end(), weight) == clock.end()) {
            clock.push_back(weight);
        }
    }
    remaining = leftToRight(std::move(remaining), ascending);

    struct Run {
        std::vector<std::string> ids;
        NativeMenuSection section;
        std::optional<double> left;
        double right;
    };
    std::vector<Run> runs;
    for (const auto section : {NativeMenuSection::hidden, NativeMenuSection::visible}) {
        const auto& list = orderOf(section);
        const auto neighbourWeight = [&](const std::string& identifier) {
            const auto& item = *byIdentifier.at(identifier);
            const auto* key = keyOf(identifier);
            if (!key || *key == table.boundary || *key == table.toggle) {
                throw PlacementError("identity", titleOf(item, strings));
            }
            const auto weight = weightOf(positions, *key);
            if (!weight || table.section(*weight) != section) {
                throw PlacementError("side", titleOf(item, strings));
            }
            return *weight;
        };
        std::optional<std::size_t> lastUnmoved;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!changes.contains(list[i]) && byIdentifier.at(list[i])->isMovable) {
                lastUnmoved = i;
            }
        }
        for (std::size_t start = 0; start < list.size();) {
            if (!changes.contains(list[start])) {
                ++start;
                continue;
            }
            std::size_t end = start;
            while (end < list.size() && changes.contains(list[end])) {
                ++end;
            }
            for (std::size_t i = start; i < end; ++i) {
                if (changes.at(list[i]) != section) {
                    fail(NativeMenuError::Case::unverified);
                }
            }
            // Moved items cannot go right of the last movable item that stays.
            if (section == NativeMenuSection::visible && lastUnmoved && start > *lastUnmoved) {
                fail(NativeMenuError::Case::unverified);
            }
            std::optional<double> left;
            if (start == 0) {
                if (section == NativeMenuSection::visible) {
                    left = table.toggleWeight;
                }
            } else {
                left = neighbourWeight(list[start - 1]);
            }
            double right = 0;
            if (end < list.size()) {
                right = neighbourWeight(list[end]);
            } else if (section == NativeMenuSection::visible) {
                if (clock.size() > 1) {
                    fail(NativeMenuError::Case::unverified);
                }
                if (clock.size() == 1) {
                    right = clock.front();
                } else if (!remaining.empty()) {
                    right = remaining.back();
                } else {
                    fail(NativeMenuError::Case::unverified);
                }
            } else {
                right = table.boundaryWeight;
            }
            if (section == NativeMenuSection::visible) {
                if (clock.size() > 1) {
                    fail(NativeMenuError::Case::unverified);
                }
                if (clock.size() == 1 && table.isLeft(clock.front(), right)) {
                    right = clock.front();
                }
            }
            const bool acceptedRight =
                table.section(right) == section ||
                (section == NativeMenuSection::hidden && right == table.boundaryWeight);
            if (!acceptedRight || (left && !table.isLeft(*left, right))) {
                fail(NativeMenuError::Case::unverified);
            }
            runs.push_back(
                {std::vector<std::string>(list.begin() + static_cast<std::ptrdiff_t>(start),
                                          list.begin() + static_cast<std::ptrdiff_t>(end)),
                 section, left, right});
            start = end;
        }
    }

    const auto currentWeight = [&](const std::string& identifier) {
        return positions.at(*keyOf(identifier));
    };
    const auto movedInOrder = [&](const PositionTable& table_, NativeMenuSection section) {
        std::vector<double> weights;
        for (const auto& identifier : orderOf(section)) {
            if (changes.contains(identifier)) {
                weights.push_back(table_.at(*keyOf(identifier)));
            }
        }
        return weights;
    };
    const auto runsLeftToRight = [&](const std::vector<double>& weights) {
        for (std::size_t i = 0; i + 1 < weights.size(); ++i) {
            if (!table.isLeft(weights[i], weights[i + 1])) {
                return false;
            }
        }
        return true;
    };

    // Nothing to do when the table already holds the wanted order.
    bool settled = true;
    for (const auto& run : runs) {
        std::vector<double> weights;
        for (const auto& identifier : run.ids) {
            weights.push_back(currentWeight(identifier));
        }
        settled = settled &&
                  std::all_of(weights.begin(), weights.end(),
                              [&](double w) { return table.section(w) == run.section; }) &&
                  (!run.left || table.isLeft(*run.left, weights.front())) &&
                  table.isLeft(weights.back(), run.right) && runsLeftToRight(weights);
    }
    for (const auto section : {NativeMenuSection::hidden, NativeMenuSection::visible}) {
        settled = settled && runsLeftToRight(movedInOrder(positions, section));
    }
    if (settled) {
        return {};
    }

    PositionTable planned;
    for (const auto& run : runs) {
        const std::size_t n = run.ids.size();
        std::optional<double> lower;
        for (auto at = remaining.rbegin(); at != remaining.rend(); ++at) {
            if (table.isLeft(*at, run.right) && (!run.left || !table.isLeft(*at, *run.left))) {
                lower = *at;
                break;
            }
        }
        std::optional<std::vector<double>> values;
        bool extend = false;
        if (lower) {
            values = allocate(*lower, run.right, n, ascending);
        } else if (run.left) {
            values = allocate(*run.left, run.right, n, ascending);
        } else {
            extend = true;
        }
        if (!extend && !values) {
            if (!run.left && !remaining.empty()) {
                extend = true;
            } else {
                fail(NativeMenuError::Case::unverified);
            }
        }
        if (extend) {
            if (remaining.empty()) {
                fail(NativeMenuError::Case::unverified);
            }
            const double first = remaining.front();
            const double room = std::max(1.0, std::abs(first));
            const double base = ascending ? first - room : first + room;
            values = allocate(base, first, n, ascending);
            if (!values) {
                std::vector<double> steps(n);
                double at = first;
                for (std::size_t k = n; k-- > 0;) {
                    at = stepLeft(at, ascending);
                    if (!std::isfinite(at)) {
                        fail(NativeMenuError::Case::unverified);
                    }
                    steps[k] = at;
                }
                values = std::move(steps);
            }
        }
        for (std::size_t k = 0; k < n; ++k) {
            planned[*keyOf(run.ids[k])] = (*values)[k];
        }
    }

    std::set<double> seen;
    for (const auto& [key, value] : planned) {
        if (!seen.insert(value).second ||
            std::find(remaining.begin(), remaining.end(), value) != remaining.end()) {
            fail(NativeMenuError::Case::unverified);
        }
    }
    auto after = positions;
    for (const auto& [key, value] : planned) {
        after[key] = value;
    }
    for (const auto section : {NativeMenuSection::hidden, NativeMenuSection::visible}) {
        if (!runsLeftToRight(movedInOrder(after, section))) {
            fail(NativeMenuError::Case::unverified);
        }
    }

    PositionTable result;
    for (const auto& [key, value] : planned) {
        if (positions.at(key) != value) {
            result.emplace(key, value);
        }
    }
    return result;
}

PositionTable PositionPlan::shelfReveal(const PositionTable& positions, const NativeMenuItem& item,
                                        const std::vector<NativeMenuItem>& inventory,
                                        const std::set<std::string>& ownerNames,
                                        const std::optional<std::string>& bundleIdentifier) {
    const bool known = std::any_of(inventory.begin(), inventory.end(),
                                   [&](const auto& entry) { return entry.id == item.id; });
    if (!allFinite(positions) || inventory.empty() || !distinctIdentifiers(inventory) || !known ||
        !item.isMovable) {
        fail(NativeMenuError::Case::unverified);
    }
    const auto table = anchors(positions, ownerNames, bundleIdentifier);
    const auto keys =
        identities(positions, inventory, inventory, ownerNames, std::nullopt, std::nullopt);
    const auto key = keys.find(item.id);
    const auto weight = key == keys.end() ? std::nullopt : weightOf(positions, key->second);
    if (!weight || !table.isLeft(*weight, table.boundaryWeight)) {
        fail(NativeMenuError::Case::unverified);
    }

    std::vector<std::pair<std::string, double>> others;
    for (const auto& entry : positions) {
        if (entry.first != key->second) {
            others.push_back(entry);
        }
    }
    std::stable_sort(others.begin(), others.end(), [&](const auto& a, const auto& b) {
        return table.isLeft(a.second, b.second);
    });
    if (others.empty()) {
        fail(NativeMenuError::Case::unverified);
    }
    double target = others.back().second;
    for (auto at = others.rbegin(); at != others.rend(); ++at) {
        if (isClockKey(at->first)) {
            target = at->second;
            break;
        }
    }
    if (!table.isLeft(table.toggleWeight, target)) {
        fail(NativeMenuError::Case::unverified);
    }
    double lower = table.toggleWeight;
    for (auto at = others.rbegin(); at != others.rend(); ++at) {
        if (table.isLeft(at->second, target)) {
            lower = at->second;
            break;
        }
    }
    if (table.isLeft(lower, table.toggleWeight)) {
        fail(NativeMenuError::Case::unverified);
    }
    double value = 0.5 * target + 0.5 * lower;
    if (!(table.isLeft(lower, value) && table.isLeft(value, target))) {
        value = stepLeft(target, table.ascending());
    }
    const bool taken = std::any_of(positions.begin(), positions.end(),
                                   [&](const auto& entry) { return entry.second == value; });
    if (!std::isfinite(value) || !table.isLeft(lower, value) || !table.isLeft(value, target) ||
        taken) {
        fail(NativeMenuError::Case::unverified);
    }
    return {{key->second, value}};
}

}  // namespace quorvane
