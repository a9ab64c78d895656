#pragma once

// `quorvane --scenario FILE --print-menubar`: builds the simulated desktop a scenario describes
// and prints its menu bars as text, one line per display.

#include <filesystem>
#include <ostream>

namespace quorvane::cli {

// Answers the process exit status; faults in the scenario go to `errors`.
int printMenuBar(const std::filesystem::path& scenario, std::ostream& out, std::ostream& errors);

}  // namespace quorvane::cli
