#pragma once

// A whole file's contents, read or replaced.
//
// Reading gives the reason when it fails. Streams of the standard library cannot be trusted
// with it: a folder opens as a file, and reading it then throws std::ios_base::failure from
// inside the stream buffer whatever the stream's exception mask.
//
// Replacing is one step: the bytes go to a new file of their own beside it (created
// exclusively, so a name planted there in advance, a symbolic link included, is never opened),
// reach the disk, and then take the file's place by a rename. A reader sees the old contents or
// the new ones, never part of them, and a crash leaves one or the other.
//
// Any thread.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>

namespace quorvane {

// The file's bytes; none when it cannot be opened or read (a folder, a missing file, no
// permission), with the system's reason in `error`.
std::optional<std::string> readFileContents(const std::filesystem::path& path,
                                            std::error_code& error);

class FileReplacementError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Owner-only by default: the files written so hold the user's own settings.
void replaceFileContents(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         mode_t mode = 0600);

}  // namespace quorvane
