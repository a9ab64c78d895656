/*
 * Turns one reading of the menu bar and one position table into pairs of item and key. The
 * constructor builds two sorted indexes, table keys by owner name and inventory items by alias,
 * which the later steps search by range. The phases hand over through two vectors indexed like the
 * candidates: `lists_` holds the keys still possible for each one, `identity_` the key settled on,
 * and no later phase changes an identity once set. The result keeps views and pointers into the
 * candidates and the table, so both must outlive it.
 */
#include "layout/IdentityMatcher.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/Text.h"
#include "layout/StatusKey.h"

namespace quorvane {

namespace {

using plan::TableEntry;

constexpr std::string_view menuExtraPrefix = "com.apple.menuextra.";
constexpr std::string_view modulePrefix = "module:";

// The distinct non-empty texts among an item's bundle identifier, application name and
// executable name.
struct Aliases {
    // Views into the item's own strings, so an `Aliases` must not outlive the item it was built
    // from.
    std::array<std::string_view, 3> names;
    std::size_t count = 0;

    explicit Aliases(const NativeMenuItem& item) {
        for (const auto* name :
             {item.bundleIdentifier ? &*item.bundleIdentifier : nullptr, &item.appName,
              item.executableName ? &*item.executableName : nullptr}) {
            // A repeat must be dropped because the inventory index gets one entry per alias. An
            // item whose application and executable names are both "Clock" would otherwise count
            // as two owners of "Clock", and `isOwnedOnce` would be false for it.
            if (name && !name->empty() && std::find(begin(), end(), *name) == end()) {
                names[count++] = *name;
            }
        }
    }
    const std::string_view* begin() const { return names.data(); }
    const std::string_view* end() const { return names.data() + count; }
};

// Keeps the first of equal values and the order of the rest: A, B, A becomes A, B.
template <typename T>
void removeRepeats(std::vector<T>& values) {
    std::vector<T> distinct;
    distinct.reserve(values.size());
    for (const auto& value : values) {
        if (std::find(distinct.begin(), distinct.end(), value) == distinct.end()) {
            distinct.push_back(value);
        }
    }
    values = std::move(distinct);
}

}  // namespace

// `entries` runs parallel to `candidates` and must be at least as long; a null entry means the
// candidate got no key and is left out, so `find` answers null for it.
Identities::Identities(std::span<const NativeMenuItem* const> candidates,
                       const std::vector<TableEntry>& entries) {
    for (std::size_t index = 0; index < candidates.size(); ++index) {
        if (entries[index]) {
            byItem_.emplace_back(candidates[index]->id, entries[index]);
        }
    }
    // Stable, so that of a repeated identifier the first identified candidate counts.
    std::stable_sort(byItem_.begin(), byItem_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

TableEntry Identities::find(std::string_view id) const {
    // Depends on the order the constructor set up; among equal identifiers the lower bound is the
    // first, which is the one that counts.
    const auto found = std::lower_bound(
        byItem_.begin(), byItem_.end(), id,
        [](const auto& entry, std::string_view wanted) { return entry.first < wanted; });
    return found != byItem_.end() && found->first == id ? found->second : nullptr;
}

std::map<std::string, std::string> Identities::keys() const {
    std::map<std::string, std::string> result;
    for (const auto& [id, entry] : byItem_) {
        // `emplace` ignores an identifier already present, so a repeated one yields the same entry
        // here as in `find`.
        result.emplace(std::string(id), entry->first);
    }
    return result;
}

// The matcher keeps a reference to `inputs`, which holds because it is built, run and discarded
// within this one expression.
Identities IdentityMatcher::match(const Inputs& inputs) {
    return IdentityMatcher(inputs).run();
}

// Indexes the table's status-item keys by the candidates' names, and the inventory by its
// items' names, so that no phase needs to scan the whole table per candidate.
IdentityMatcher::IdentityMatcher(const Inputs& inputs)
    : in_(inputs), lists_(inputs.candidates.size()), identity_(inputs.candidates.size(), nullptr) {
    std::vector<std::string_view> names;
    for (const auto* item : in_.candidates) {
        const Aliases aliases(*item);
        names.insert(names.end(), aliases.begin(), aliases.end());
    }
    // Sorted and without repeats, so that each table key below costs one binary search.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());

    for (const auto& entry : in_.positions) {
        const auto status = StatusKeyView::parse(entry.first);
        // Keys under names that no candidate bears are dropped here; those in other formats, such
        // as module keys, are looked up separately by `addModuleKeys`.
        if (status && std::binary_search(names.begin(), names.end(), status->owner)) {
            ownedKeys_.push_back({status->owner, status->uid, &entry});
        }
    }
    // The order within an owner stays that of the table. From here on the vector must not grow,
    // since phase 1 passes around pointers to its elements.
    std::stable_sort(ownedKeys_.begin(), ownedKeys_.end(),
                     [](const OwnedKey& a, const OwnedKey& b) { return a.owner < b.owner; });

    // Built from the whole inventory and not just the candidates, so that an item which is not
    // being matched can still make a name ambiguous.
    for (const auto& item : in_.inventory) {
        for (const auto alias : Aliases(item)) {
            owners_.emplace_back(alias, &item);
        }
    }
    std::stable_sort(owners_.begin(), owners_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

// The order matters: phase 3 needs the identities of phase 2 as its first neighbours and relies on
// lists that no longer share a key, and the alias preference comes last so that it settles just
// what the evidence left open.
Identities IdentityMatcher::run() {
    collectCandidateKeys();
    dropContestedKeys();
    if (in_.observed) {
        resolveByNeighbours();
    }
    if (in_.fallback) {
        applyAliasPreference();
    }
    return Identities(in_.candidates, identity_);
}

// Sections can be compared with weights just when anchors were observed, and not for an item on
// another display.
bool IdentityMatcher::isLive(const NativeMenuItem& item) const {
    return in_.observed && item.section != NativeMenuSection::otherDisplay;
}

// Compares one by one because a set of strings with the default order cannot be searched by a view
// without building a string.
bool IdentityMatcher::isOwnName(std::string_view owner) const {
    return std::any_of(in_.ownerNames.begin(), in_.ownerNames.end(),
                       [&](const std::string& name) { return name == owner; });
}

IdentityMatcher::ItemsOfAlias IdentityMatcher::inventoryOwners(std::string_view alias) const {
    // The comparison looks at the alias alone, so the null item in the probe has no effect. An
    // alias nobody owns gives an empty span.
    const auto [first, last] =
        std::equal_range(owners_.begin(), owners_.end(),
                         std::pair<std::string_view, const NativeMenuItem*>{alias, nullptr},
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    return {first, last};
}

// Every item that owns `owner` belongs to the application of `item`.
bool IdentityMatcher::isTrustedOwner(std::string_view owner, const NativeMenuItem& item) const {
    // With a bundle identifier, an owner lacking one counts as foreign; without one, the process
    // decides. A name absent from the inventory passes, since `all_of` holds for an empty range.
    const auto owners = inventoryOwners(owner);
    return std::all_of(owners.begin(), owners.end(), [&](const auto& entry) {
        const auto& other = *entry.second;
        if (item.bundleIdentifier) {
            return other.bundleIdentifier == item.bundleIdentifier;
        }
        return other.processID == item.processID;
    });
}

// Phase 1: each candidate's keys.
void IdentityMatcher::collectCandidateKeys() {
    for (std::size_t index = 0; index < in_.candidates.size(); ++index) {
        const auto& item = *in_.candidates[index];
        const auto keys = keysOwnedBy(item);
        // Both sets go on: `narrowed` is what the uid supports, while the full `keys` serve as a
        // last resort when it is empty.
        const auto narrowed = narrowedByUid(item, keys);
        auto list = preferredKeys(item, narrowed, keys);
        addModuleKeys(item, list);
        // Repeats must go before the next step and before phase 2. Both count entries, so a key
        // listed twice would look like several choices here and like a key claimed by two
        // candidates there.
        removeRepeats(list);
        keepConsistentKeys(item, list);
        lists_[index] = std::move(list);
    }
}

// The status-item keys under a name the item owns that is not this application's, and that
// is its bundle identifier or names only items of its application; in table order.
std::vector<const IdentityMatcher::OwnedKey*> IdentityMatcher::keysOwnedBy(
    const NativeMenuItem& item) const {
    std::vector<const OwnedKey*> keys;
    for (const auto owner : Aliases(item)) {
        // The bundle identifier is accepted without asking the inventory; an application or
        // executable name must pass `isTrustedOwner`, as unrelated applications can share one. An
        // item without a bundle identifier compares unequal to any owner.
        if (isOwnName(owner) || !(owner == item.bundleIdentifier || isTrustedOwner(owner, item))) {
            continue;
        }
        const auto [first, last] = std::equal_range(
            ownedKeys_.begin(), ownedKeys_.end(), OwnedKey{owner, {}, nullptr},
            [](const OwnedKey& a, const OwnedKey& b) { return a.owner < b.owner; });
        for (auto at = first; at != last; ++at) {
            keys.push_back(&*at);
        }
    }
    // The keys were gathered name by name; sorting by key text merges them into a single order
    // that does not depend on which alias came first.
    std::sort(keys.begin(), keys.end(), [](const OwnedKey* a, const OwnedKey* b) {
        return a->entry->first < b->entry->first;
    });
    return keys;
}

// The keys whose uid is the item's accessibility identifier; else all of them when they are
// one extra stored under several names of its application; else none.
std::vector<const IdentityMatcher::OwnedKey*> IdentityMatcher::narrowedByUid(
    const NativeMenuItem& item, const std::vector<const OwnedKey*>& keys) const {
    std::vector<const OwnedKey*> exact;
    if (item.accessibilityIdentifier) {
        std::copy_if(keys.begin(), keys.end(), std::back_inserter(exact), [&](const OwnedKey* key) {
            return key->uid == *item.accessibilityIdentifier;
        });
    }
    // A match on the uid wins outright. With fewer than two keys there is nothing to compare, so a
    // lone key without a match is returned as none and left to the stricter test in
    // `preferredKeys`.
    if (!exact.empty() || keys.size() < 2) {
        return exact;
    }
    const bool oneUid = std::all_of(keys.begin(), keys.end(), [&](const OwnedKey* key) {
        return key->uid == keys.front()->uid;
    });
    // Two keys with uid "Item-0", one under the bundle identifier and one under the executable
    // name, are both kept if each name belongs to one inventory item. If a second item bore either
    // name, the result would be empty.
    const bool ownersOwnedOnce = std::all_of(
        keys.begin(), keys.end(), [&](const OwnedKey* key) { return isOwnedOnce(key->owner); });
    return oneUid && ownersOwnedOnce ? keys : exact;
}

// For a live item, sections and neighbours decide later, so every narrowed key stays; otherwise
// the keys under the bundle identifier, else under the application name, are preferred.
// Without narrowed keys, the one key whose owner names a single item.
IdentityMatcher::Keys IdentityMatcher::preferredKeys(
    const NativeMenuItem& item, const std::vector<const OwnedKey*>& narrowed,
    const std::vector<const OwnedKey*>& keys) const {
    Keys list;
    const auto entriesOf = [&](const std::vector<const OwnedKey*>& from, auto&& wanted) {
        for (const auto* key : from) {
            if (wanted(*key)) {
                list.push_back(key->entry);
            }
        }
    };
    const auto any = [](const OwnedKey&) { return true; };
    // No uid evidence: a key counts if its owner names a single item, and there must be exactly
    // one such key. Two of them leave the list empty, since nothing here tells them apart.
    if (narrowed.empty()) {
        entriesOf(keys, [&](const OwnedKey& key) { return isOwnedOnce(key.owner); });
        if (list.size() != 1) {
            list.clear();
        }
        return list;
    }
    if (!isLive(item)) {
        const std::string* names[] = {item.bundleIdentifier ? &*item.bundleIdentifier : nullptr,
                                      &item.appName};
        // The application name is tried when the bundle identifier gave nothing, so keys under the
        // two names are not mixed.
        for (const auto* name : names) {
            if (name && list.empty()) {
                entriesOf(narrowed, [&](const OwnedKey& key) { return key.owner == *name; });
            }
        }
    }
    // Reached by live items, and by others whose narrowed keys are stored under the executable
    // name; all narrowed keys are kept.
    if (list.empty()) {
        entriesOf(narrowed, any);
    }
    return list;
}

// The system's own extras are stored as modules named after their identifiers.
void IdentityMatcher::addModuleKeys(const NativeMenuItem& item, Keys& keys) {
    // Limited to system hosts, because a module key carries no owner that could be checked against
    // the item.
    if (!item.bundleIdentifier || !isSystemHost(*item.bundleIdentifier) ||
        !item.accessibilityIdentifier || item.accessibilityIdentifier->empty()) {
        return;
    }
    // Scans the table once, for the first item that gets this far; later candidates reuse the
    // list, even an empty one.
    if (!moduleKeys_) {
        moduleKeys_.emplace();
        for (const auto& entry : in_.positions) {
            if (text::equalsIgnoringCase(
                    std::string_view(entry.first).substr(0, modulePrefix.size()), modulePrefix)) {
                moduleKeys_->push_back(&entry);
            }
        }
    }
    // "com.apple.menuextra.battery" becomes "battery", which matches a key "module:Battery"
    // because case is ignored. An identifier without the prefix is compared whole.
    std::string_view module = *item.accessibilityIdentifier;
    if (module.starts_with(menuExtraPrefix)) {
        module.remove_prefix(menuExtraPrefix.size());
    }
    for (const auto entry : *moduleKeys_) {
        if (text::equalsIgnoringCase(std::string_view(entry->first).substr(modulePrefix.size()),
                                     module)) {
            keys.push_back(entry);
        }
    }
}

// Of several keys of a live item, those whose weight lies in the item's section.
void IdentityMatcher::keepConsistentKeys(const NativeMenuItem& item, Keys& keys) const {
    // A lone key stays even if its weight contradicts the section; `anchoredWeight` then refuses
    // it as a neighbour. Of several, all may go, which leaves the item without a key.
    if (isLive(item) && keys.size() > 1) {
        std::erase_if(keys, [&](TableEntry entry) {
            return !in_.observed->isConsistent(entry->second, item.section);
        });
    }
}

// Phase 2: a key two candidates claim is nobody's; a candidate left with one key has it.
void IdentityMatcher::dropContestedKeys() {
    Keys claimed;
    // Every claim is collected before a list is changed, so the outcome does not depend on the
    // order of the candidates.
    for (const auto& list : lists_) {
        claimed.insert(claimed.end(), list.begin(), list.end());
    }
    std::sort(claimed.begin(), claimed.end());
    // With lists {A, B} and {B} the claims are A, B, B. B is contested and removed from both, the
    // first candidate is left with A and receives it, the second gets nothing. Entries are
    // compared by address, as all point into the same table.
    const auto isContested = [&](TableEntry entry) {
        const auto [first, last] = std::equal_range(claimed.begin(), claimed.end(), entry);
        return last - first > 1;
    };
    for (std::size_t index = 0; index < lists_.size(); ++index) {
        std::erase_if(lists_[index], isContested);
        if (lists_[index].size() == 1) {
            identity_[index] = lists_[index].front();
        }
    }
}

// Phase 3: screen neighbours whose keys are known bound the weight of a candidate's key.
// Identities found in a pass serve as neighbours later in the same pass.
void IdentityMatcher::resolveByNeighbours() {
    // Only items with a place on this display's row can be targets or neighbours; the rest keep
    // what phase 2 gave them.
    for (std::size_t index = 0; index < in_.candidates.size(); ++index) {
        const auto& item = *in_.candidates[index];
        if (item.section != NativeMenuSection::otherDisplay && plan::hasUsableFrame(item.frame)) {
            row_.push_back(index);
        }
    }
    std::stable_sort(row_.begin(), row_.end(), [&](std::size_t a, std::size_t b) {
        return in_.candidates[a]->frame.midX() < in_.candidates[b]->frame.midX();
    });
    const auto& anchors = *in_.observed;
    // Each new identity may serve as the missing neighbour of another item, so passes repeat until
    // one settles nothing. The loop ends because a pass that continues it has filled at least one
    // empty identity.
    for (bool progress = true; progress;) {
        progress = false;
        for (const auto target : row_) {
            if (identity_[target] || lists_[target].size() < 2) {
                continue;
            }
            const auto left = neighbourWeight(target, Side::left);
            const auto right = neighbourWeight(target, Side::right);
            // One neighbour is enough to bound the weight. Two whose weights are not in the same
            // order as their positions on screen contradict each other, so the target is left for
            // a later pass.
            if ((!left && !right) || (left && right && !anchors.isLeft(*left, *right))) {
                continue;
            }
            Keys between;
            std::copy_if(lists_[target].begin(), lists_[target].end(), std::back_inserter(between),
                         [&](TableEntry entry) {
                             return (!left || anchors.isLeft(*left, entry->second)) &&
                                    (!right || anchors.isLeft(entry->second, *right));
                         });
            // Two or more keys between the neighbours prove nothing. Since phase 2 left no key in
            // two lists, taking this one cannot clash with another candidate.
            if (between.size() == 1) {
                identity_[target] = between.front();
                progress = true;
            }
        }
    }
}

// The weight of the nearest identified item beside the target on its row (left or right),
// in the target's section, whose weight agrees with that section.
std::optional<double> IdentityMatcher::neighbourWeight(std::size_t target, Side side) const {
    const auto& t = *in_.candidates[target];
    const auto isBeside = [&](const NativeMenuItem& e) {
        // Centres less than 10 apart count as the same row. The negated test also rejects a
        // difference that is not a number.
        if (e.id == t.id || e.section != t.section ||
            !(std::abs(e.frame.midY() - t.frame.midY()) < 10)) {
            return false;
        }
        // Frames may overlap by up to 2: for a target ending at 500, an item starting at 498 is to
        // its right, one starting at 497 is not.
        return side == Side::right
                   ? e.frame.midX() > t.frame.midX() && t.frame.maxX() <= e.frame.minX() + 2
                   : t.frame.midX() > e.frame.midX() && e.frame.maxX() <= t.frame.minX() + 2;
    };
    const auto weightIfBeside = [&](std::size_t index) -> std::optional<double> {
        return isBeside(*in_.candidates[index]) ? anchoredWeight(index) : std::nullopt;
    };
    // `row_` runs from left to right, so the first match forwards is the nearest on the right, and
    // the first match backwards the nearest on the left. An item beside the target but without a
    // usable weight is passed over for the next one further out.
    if (side == Side::right) {
        for (auto at = row_.begin(); at != row_.end(); ++at) {
            if (const auto weight = weightIfBeside(*at)) {
                return weight;
            }
        }
    } else {
        for (auto at = row_.rbegin(); at != row_.rend(); ++at) {
            if (const auto weight = weightIfBeside(*at)) {
                return weight;
            }
        }
    }
    return std::nullopt;
}

// Needs `in_.observed`, which phase 3 guarantees. The section is checked again because an identity
// from a single key has not been compared with it yet.
std::optional<double> IdentityMatcher::anchoredWeight(std::size_t index) const {
    const auto entry = identity_[index];
    if (!entry || !in_.observed->isConsistent(entry->second, in_.candidates[index]->section)) {
        return std::nullopt;
    }
    return entry->second;
}

// Phase 4: an extra stored under both its bundle identifier and its executable name, with
// one uid, gets the key under the preferred name.
void IdentityMatcher::applyAliasPreference() {
    for (std::size_t index = 0; index < in_.candidates.size(); ++index) {
        const auto& item = *in_.candidates[index];
        const auto& list = lists_[index];
        if (identity_[index] || list.size() < 2 || !item.bundleIdentifier || !item.executableName ||
            *item.bundleIdentifier == *item.executableName) {
            continue;
        }
        std::set<std::string_view> owners;
        std::optional<std::string_view> uid;
        bool sameUid = true;
        // A module key does not parse as a status key, so one in the list rules the item out, as
        // does a second uid.
        for (const auto entry : list) {
            const auto status = StatusKeyView::parse(entry->first);
            if (!status || (uid && *uid != status->uid)) {
                sameUid = false;
                break;
            }
            uid = status->uid;
            owners.insert(status->owner);
        }
        // The owners must be exactly these two names; a key under the application name, or both
        // keys under one name, gives no clear pair. The item must also be the only one in the
        // inventory with its bundle identifier, or the keys might belong to a sibling.
        const std::set<std::string_view> names{*item.bundleIdentifier, *item.executableName};
        const auto sharing = std::count_if(
            in_.inventory.begin(), in_.inventory.end(),
            [&](const auto& e) { return e.bundleIdentifier == item.bundleIdentifier; });
        if (!sameUid || owners != names || sharing != 1) {
            continue;
        }
        // Both branches are strings held by the item, so the view refers to them and not to a
        // temporary.
        const std::string_view preferred = *in_.fallback == AliasPreference::executable
                                               ? *item.executableName
                                               : *item.bundleIdentifier;
        for (const auto entry : list) {
            // Dereferencing is sound here because the loop above parsed every key of the list.
            if (StatusKeyView::parse(entry->first)->owner == preferred) {
                identity_[index] = entry;
                break;
            }
        }
    }
}

}  // namespace quorvane
