#pragma once

// Replaces a file's contents as one step: the bytes go to a new file of their own beside it
// (created exclusively, so a name planted there in advance, a symbolic link included, is never
// opened), reach the disk, and then take the file's place by a rename. A reader sees the old
// contents or the new ones, never part of them, and a crash leaves one or the other.
//
// Any thread.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>

namespace quorvane {

class FileReplacementError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Owner-only by default: the files written so hold the user's own settings.
void replaceFileContents(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         mode_t mode = 0600);

}  // namespace quorvane
