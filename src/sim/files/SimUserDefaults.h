#pragma once

// The application's user defaults on the simulated system, persisted as a binary property list
// in the home's Library/Preferences (named after the bundle identifier). Values change in memory
// at once; `synchronize` writes them out (replacing the file in one step, owner-only) and reads
// the file back, so what a later reading gives is what reached the disk. When the file cannot be
// written or read back, the values in memory stay as they were and the synchronisation fails. A
// process that dies without synchronising loses what it set since; one that terminates
// normally has them written out (DesktopWindowHost).

#include <filesystem>
#include <string>

#include "platform/UserDefaults.h"
#include "sim/files/SimFaults.h"

namespace quorvane::sim {

class SimUserDefaults : public platform::UserDefaults {
  public:
    // Reads what an earlier run left; an unreadable or malformed file starts empty.
    SimUserDefaults(const std::filesystem::path& home, const std::string& bundleIdentifier,
                    SimFaults& faults);

    const std::filesystem::path& file() const { return file_; }

    std::optional<PropertyList> object(std::string_view key) override;
    std::optional<PropertyList::Data> data(std::string_view key) override;
    std::optional<PropertyList::Dictionary> dictionary(std::string_view key) override;
    bool boolean(std::string_view key) override;
    void set(std::string_view key, PropertyList value) override;
    void remove(std::string_view key) override;
    bool synchronize() override;

  private:
    // The file's values; empty when there is no file, none when it cannot be read.
    std::optional<PropertyList::Dictionary> read() const;
    // Takes the file's values after a write; false (changing nothing) when it cannot be read.
    bool readBack();

    std::filesystem::path file_;
    SimFaults& faults_;
    PropertyList::Dictionary values_;
};

}  // namespace quorvane::sim
