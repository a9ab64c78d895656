#pragma once

// `quorvane positions [--file PATH]`: prints a menu bar position table left to right (key,
// weight, and the section this application's entries give it), read the way the application
// reads it. Changes nothing.

#include <ostream>
#include <span>
#include <string_view>

namespace quorvane::cli {

// `arguments` are those after "positions". Answers the exit status.
int runPositionsCommand(std::span<const std::string_view> arguments, std::ostream& out,
                        std::ostream& err);

}  // namespace quorvane::cli
