#pragma once

// `quorvane --live`: the application on the simulated desktop a scenario describes, shown in a
// real X11 window that a person uses with the real mouse and keyboard (live::LiveSession). It
// runs in this one process until the application quits or the window is closed; a relaunch the
// application asks for ends the run too. The scenario and the display are checked before the
// home is touched.

#include <filesystem>
#include <optional>
#include <ostream>

#include "cli/HomePreparation.h"

namespace quorvane::cli {

struct LiveOptions {
    std::filesystem::path scenario;
    // The home to keep after the run; none: a temporary one, removed at the end.
    std::optional<std::filesystem::path> home;
    // What the first launch in a fresh home does.
    FirstMode firstMode = FirstMode::shelf;
};

// Exit status: 0, or 65/66 for a scenario that makes no sense or cannot be read, 69 when there
// is no X display, 70 when the desktop cannot be built, 73/77 for a home that cannot be made or
// is not the user's own.
int runLive(const LiveOptions& options, std::ostream& out, std::ostream& errors);

}  // namespace quorvane::cli
