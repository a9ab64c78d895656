#pragma once

// What a simulated home that the application never ran in is given before its first launch, so
// that a run can start as a later launch does: the user's permission to change the position
// table, and the layout editor seen once, as an earlier run leaves them. A home that already
// holds the application's user defaults is left as it is: what survives there is what earlier
// runs wrote.

#include <filesystem>

#include "sim/scenario/Scenario.h"

namespace quorvane::cli {

// Whether the user let the application change the position table on an earlier run.
enum class TableAccess { remembered, none };

// What the application's first launch in a fresh home does: shelf mode, as a later launch does
// (the editor was seen on an earlier run), or the layout editor, as the very first launch does.
enum class FirstMode { shelf, editor };

class HomePreparation {
  public:
    HomePreparation() = delete;

    // Builds the scenario's desktop over `home` (which makes the system's files that are
    // missing) and, in a fresh home, records what `access` and `mode` say. Throws what building
    // the desktop throws.
    static void prepare(const std::filesystem::path& home, const sim::Scenario& scenario,
                        TableAccess access, FirstMode mode);
};

}  // namespace quorvane::cli
