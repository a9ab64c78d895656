#pragma once

// `quorvane positions [--file PATH]`: prints a menu bar position table left to right (key,
// weight, and the section this application's entries give it), read the way the application
// reads it. Changes nothing.

#include <filesystem>
#include <ostream>
#include <span>
#include <string_view>

namespace quorvane::cli {

// Prints the table in `file` as the command does for a table file it is named, read as the
// application reads it in the simulated `home`. Answers the command's exit status.
int printPositionTable(const std::filesystem::path& home, const std::filesystem::path& file,
                       std::ostream& out, std::ostream& err);

// `arguments` are those after "positions". Answers the exit status.
int runPositionsCommand(std::span<const std::string_view> arguments, std::ostream& out,
                        std::ostream& err);

}  // namespace quorvane::cli
