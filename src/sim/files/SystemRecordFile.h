#pragma once

// A dictionary property list the simulated system keeps for itself below the home folder (the
// privacy grants, the login items): read whole, and written whole in the binary format. The
// system never trusts it blindly: a missing or damaged file reads as an empty dictionary, which
// the next write replaces.

#include <filesystem>

#include "base/PropertyList.h"

namespace quorvane::sim {

class SystemRecordFile {
  public:
    explicit SystemRecordFile(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& path() const { return file_; }

    // Always a dictionary.
    PropertyList read() const;
    // Makes the folders it needs; throws PropertyListError when the file cannot be written.
    void write(const PropertyList& root) const;

  private:
    std::filesystem::path file_;
};

}  // namespace quorvane::sim
