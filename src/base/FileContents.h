#pragma once

// Reading a whole file into memory with the reason when that fails. Streams of the standard
// library cannot be trusted with it: a folder opens as a file, and reading it then throws
// std::ios_base::failure from inside the stream buffer whatever the stream's exception mask.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace quorvane {

// The file's bytes; none when it cannot be opened or read (a folder, a missing file, no
// permission), with the system's reason in `error`.
std::optional<std::string> readFileContents(const std::filesystem::path& path,
                                            std::error_code& error);

}  // namespace quorvane
