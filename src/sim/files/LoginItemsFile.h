#pragma once

// The login items the simulated system registered, as it keeps them: a property list of its own
// below the home (bundle identifier → status), so that a later process on the same home finds
// the status the earlier one left, whatever its scenario says.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/LoginItems.h"
#include "sim/files/SystemRecordFile.h"

namespace quorvane::sim {

class LoginItemsFile {
  public:
    explicit LoginItemsFile(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& path() const { return file_.path(); }

    // The status recorded for the application; none when there is no file, no entry, or the
    // file or entry is damaged.
    std::optional<platform::LoginItemStatus> status(const std::string& bundleIdentifier) const;
    // Records it, keeping every other entry. Throws PropertyListError when the file cannot be
    // written; a damaged file is replaced.
    void record(const std::string& bundleIdentifier, platform::LoginItemStatus status) const;

  private:
    SystemRecordFile file_;
};

}  // namespace quorvane::sim
