#pragma once

// `quorvane --live`: the application on the simulated desktop a scenario describes, shown in
// real X11 windows (one per display) that a person uses with the real mouse and keyboard
// (live::LiveSession). The scenario, the display and the home are checked first, in that order,
// before any window opens. The application then runs as real processes over the home
// (SessionSupervisor), each with windows of its own: a new instance it asks for (the layout
// editor's reopening, an update's relaunch) is the next process, and the run ends when it quits
// or a window is closed.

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
// is no X display, 70 when the desktop cannot be built or a process ended without a report,
// 73/77 for a home that cannot be made or is not the user's own.
int runLive(const LiveOptions& options, std::ostream& out, std::ostream& errors);

}  // namespace quorvane::cli
