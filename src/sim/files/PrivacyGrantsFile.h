#pragma once

// The privacy grants the user gave in System Settings, as the simulated system keeps them: a
// property list of its own below the home (service → the bundle identifiers allowed), so that
// they outlive the application's process as they do on the real system, whatever the next
// run's scenario says.

#include <filesystem>
#include <set>
#include <string>

#include "sim/files/SystemRecordFile.h"
#include "sim/world/Permissions.h"

namespace quorvane::sim {

class PrivacyGrantsFile {
  public:
    explicit PrivacyGrantsFile(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& path() const { return file_.path(); }

    // What the application with that bundle identifier was allowed; nothing when there is no
    // file, and nothing from a damaged one.
    std::set<PrivacyService> granted(const std::string& bundleIdentifier) const;
    // Records the grant, keeping every other. Throws PropertyListError when the file cannot be
    // written; a damaged file is replaced.
    void grant(PrivacyService service, const std::string& bundleIdentifier) const;

  private:
    SystemRecordFile file_;
};

}  // namespace quorvane::sim
