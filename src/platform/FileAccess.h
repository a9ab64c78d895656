#pragma once

// Plain file access as the application is allowed it: the current user's home folder, reading
// a whole file, and whether a file opens for updating (reading and writing).

#include <filesystem>
#include <optional>

#include "base/PropertyList.h"

namespace quorvane::platform {

class FileAccess {
  public:
    virtual ~FileAccess() = default;

    virtual std::filesystem::path homeDirectory() = 0;
    // The file's bytes; none when it cannot be read.
    virtual std::optional<PropertyList::Data> contents(const std::filesystem::path& url) = 0;
    // Opens the file for updating and closes it again; false when it did not open.
    virtual bool canOpenForUpdating(const std::filesystem::path& url) = 0;
};

}  // namespace quorvane::platform
