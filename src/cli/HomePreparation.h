#pragma once

// What a simulated home that the application never ran in is given before its first launch, so
// that a run can start as a later launch does: the user's permission to change the position
// table, as an earlier run leaves it. A home that already holds the application's user defaults
// is left as it is: what survives there is what earlier runs wrote.

#include <filesystem>

#include "sim/scenario/Scenario.h"

namespace quorvane::cli {

// Whether the user let the application change the position table on an earlier run.
enum class TableAccess { remembered, none };

// What the application does first: shelf mode, as on a later launch, or the layout editor, as
// on the first one.
enum class FirstMode { shelf, editor };

class HomePreparation {
  public:
    HomePreparation() = delete;

    // Builds the scenario's desktop over `home` (which makes the system's files that are
    // missing) and records what `access` says. Throws what building the desktop throws.
    static void prepare(const std::filesystem::path& home, const sim::Scenario& scenario,
                        TableAccess access);
};

}  // namespace quorvane::cli
