#pragma once

// Matches the items of a menu bar reading to the keys of the position table that name them,
// conservatively: an item gets a key only when the evidence points to that one key and to no
// other item. In four phases: each candidate's keys (by its owner's names, its accessibility
// identifier and, for the system's extras, module keys); keys two candidates claim are
// nobody's; screen neighbours whose keys are known narrow the rest; last, an alias preference
// settles an extra stored under both its bundle identifier and its executable name.

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "items/NativeMenuItem.h"
#include "layout/PlanSupport.h"
#include "layout/PositionAnchors.h"

namespace quorvane {

// Which of an application's two names to prefer when its extra is stored under both.
enum class AliasPreference { executable, bundle };

// The table entry that names each identified item.
class Identities {
  public:
    Identities(std::span<const NativeMenuItem* const> candidates,
               const std::vector<plan::TableEntry>& entries);

    // None for an item without identity.
    plan::TableEntry find(std::string_view id) const;
    // Item identifier → key, for every identified item.
    std::map<std::string, std::string> keys() const;

  private:
    std::vector<std::pair<std::string_view, plan::TableEntry>> byItem_;  // sorted by identifier
};

class IdentityMatcher {
  public:
    struct Inputs {
        const PositionTable& positions;
        std::span<const NativeMenuItem* const> candidates;
        // Every item of the reading, to judge whether an owner name is unambiguous.
        const std::vector<NativeMenuItem>& inventory;
        const std::set<std::string>& ownerNames;
        // The table's anchors when the candidates' sections come from a live reading.
        const std::optional<PositionAnchors>& observed;
        std::optional<AliasPreference> fallback;
    };

    static Identities match(const Inputs& inputs);

  private:
    using Keys = std::vector<plan::TableEntry>;
    // A status-item key of the table whose owner is a name of some candidate.
    struct OwnedKey {
        std::string_view owner;
        std::string_view uid;
        plan::TableEntry entry;
    };

    explicit IdentityMatcher(const Inputs& inputs);
    Identities run();

    void collectCandidateKeys();
    void dropContestedKeys();
    void resolveByNeighbours();
    void applyAliasPreference();

    // Phase 1, for one candidate.
    std::vector<const OwnedKey*> keysOwnedBy(const NativeMenuItem& item) const;
    std::vector<const OwnedKey*> narrowedByUid(const NativeMenuItem& item,
                                               const std::vector<const OwnedKey*>& keys) const;
    Keys preferredKeys(const NativeMenuItem& item, const std::vector<const OwnedKey*>& narrowed,
                       const std::vector<const OwnedKey*>& keys) const;
    void addModuleKeys(const NativeMenuItem& item, Keys& keys);
    void keepConsistentKeys(const NativeMenuItem& item, Keys& keys) const;

    // Phase 3, for one candidate.
    enum class Side { left, right };
    std::optional<double> neighbourWeight(std::size_t target, Side side) const;
    std::optional<double> anchoredWeight(std::size_t index) const;

    bool isLive(const NativeMenuItem& item) const;
    bool isOwnName(std::string_view owner) const;
    using ItemsOfAlias = std::span<const std::pair<std::string_view, const NativeMenuItem*>>;
    // The inventory items that own the alias.
    ItemsOfAlias inventoryOwners(std::string_view alias) const;
    bool isTrustedOwner(std::string_view owner, const NativeMenuItem& item) const;
    bool isOwnedOnce(std::string_view owner) const { return inventoryOwners(owner).size() == 1; }

    const Inputs& in_;
    std::vector<OwnedKey> ownedKeys_;  // by owner, in table order within an owner
    std::vector<std::pair<std::string_view, const NativeMenuItem*>> owners_;  // by alias
    std::optional<Keys> moduleKeys_;          // "module:" keys, found on first use
    std::vector<Keys> lists_;                 // each candidate's keys
    std::vector<plan::TableEntry> identity_;  // each candidate's identity, or none
    std::vector<std::size_t> row_;            // phase 3: candidates in screen order
};

}  // namespace quorvane
