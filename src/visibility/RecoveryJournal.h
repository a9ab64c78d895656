#pragma once

// The journal of an earlier version: the applications whose "Allow in the Menu Bar" switch it
// turned off, in user defaults under "Quorvane.RestoreMenuApps.v1", as a dictionary from bundle
// identifier to the label Settings showed for it.
//
// A journal is read whole or not at all: an object that is not a dictionary of texts to texts,
// or any entry that breaks the rules below, makes it invalid, and an invalid journal is never
// changed. Identifiers must be manageable (not empty, without surrounding white space, not the
// system's "com.apple." ones in any letter case, not this application's own); labels must not be
// empty nor have surrounding white space. Bytes that are not well-formed UTF-8 are no text.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/PropertyList.h"

namespace quorvane {

class RecoveryJournal {
  public:
    using Entries = std::map<std::string, std::string, std::less<>>;

    static constexpr std::string_view defaultsKey = "Quorvane.RestoreMenuApps.v1";
    // This application's identifier as it was built; the running bundle's is added to it.
    static constexpr std::string_view builtBundleIdentifier = "com.quorvane.Quorvane";

    explicit RecoveryJournal(std::set<std::string, std::less<>> ownIdentifiers)
        : ownIdentifiers_(std::move(ownIdentifiers)) {}

    bool isManageable(std::string_view bundleIdentifier) const;
    static bool isValidLabel(std::string_view label);
    // The entries of a stored journal; none when it is invalid.
    std::optional<Entries> read(const PropertyList& stored) const;

    // What is stored for `entries` (none: the key goes).
    static std::optional<PropertyList> stored(const Entries& entries);

  private:
    std::set<std::string, std::less<>> ownIdentifiers_;
};

}  // namespace quorvane
