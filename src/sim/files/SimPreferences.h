#pragma once

// The simulated preferences system. A domain named by an absolute path is the property-list
// file at that path plus ".plist"; any other name is a file in the home's Library/Preferences.
// Each domain keeps a cache of the file's top-level dictionary, read on first use, and the
// values set since the last synchronisation. Synchronising writes those values over a fresh
// reading of the file, in the format the file was found in (binary for a new file), and reads
// the result back into the cache; it fails, leaving the file alone, when the file cannot be
// reached, is not a dictionary, or cannot be written.

#include <map>
#include <optional>
#include <string>

#include "platform/Preferences.h"
#include "sim/files/SimFileSystem.h"

namespace quorvane::sim {

class SimPreferences : public platform::Preferences {
  public:
    explicit SimPreferences(SimFileSystem& files) : files_(files) {}

    void setValue(std::string_view key, std::optional<PropertyList> value,
                  std::string_view applicationID) override;
    bool synchronize(std::string_view applicationID) override;
    std::optional<PropertyList> copyValue(std::string_view key,
                                          std::string_view applicationID) override;

    std::filesystem::path fileOfDomain(std::string_view applicationID) const;

  private:
    struct Domain {
        std::optional<PropertyList::Dictionary> cache;
        std::map<std::string, std::optional<PropertyList>, std::less<>> pending;
    };
    // The file's dictionary and format, or none when it cannot be reached or is malformed;
    // a missing file reads as an empty binary one.
    struct Reading {
        PropertyList::Dictionary contents;
        PropertyList::Format format = PropertyList::Format::binary;
    };
    std::optional<Reading> read(const std::filesystem::path& file) const;
    Domain& domain(std::string_view applicationID);

    SimFileSystem& files_;
    std::map<std::string, Domain, std::less<>> domains_;
};

}  // namespace quorvane::sim
