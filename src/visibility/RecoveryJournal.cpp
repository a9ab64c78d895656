/*
 * Converts the journal between its stored property list and a sorted map. read applies the rules
 * and gives up at the first bad entry, while stored writes the entries as they are given.
 */
#include "visibility/RecoveryJournal.h"

#include <cstdint>

#include "base/Text.h"

namespace quorvane {
// The system prefix is compared in lower case, so "COM.Apple.Finder" is refused, whereas own
// identifiers must match in exact case.
bool RecoveryJournal::isManageable(std::string_view bundleIdentifier) const {
    return !bundleIdentifier.empty() && text::isWellFormedUtf8(bundleIdentifier) &&
           text::trimmed(bundleIdentifier) == bundleIdentifier &&
           !text::lowercased(bundleIdentifier).starts_with("com.apple.") &&
           !ownIdentifiers_.contains(bundleIdentifier);
}

bool RecoveryJournal::isValidLabel(std::string_view label) {
    return !label.empty() && text::isWellFormedUtf8(label) && text::trimmed(label) == label;
}

std::optional<RecoveryJournal::Entries> RecoveryJournal::read(const PropertyList& stored) const {
    if (!stored.isDictionary()) {
        return std::nullopt;
    }
    Entries entries;
    for (const auto& [identifier, label] : stored.dictionary()) {
        // The type is tested first so that string() is reached for texts alone.
        if (label.type() != PropertyList::Type::string || !isManageable(identifier) ||
            !isValidLabel(label.string())) {
            return std::nullopt;
        }
        entries.emplace(identifier, label.string());
    }
    return entries;
}

std::optional<PropertyList> RecoveryJournal::stored(const Entries& entries) {
    // No entries means no stored object, though read accepts an empty dictionary as a valid
    // journal without entries.
    if (entries.empty()) {
        return std::nullopt;
    }
    std::optional<PropertyList> result(std::in_place);
    PropertyList::Dictionary& dictionary = result->dictionary();
    for (const auto& [identifier, label] : entries) {
        dictionary.emplace(identifier, label);
    }
    return result;
}

}  // namespace quorvane
