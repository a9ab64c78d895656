#pragma once

// The program's exit statuses (those of sysexits.h, where one fits), and which one a scenario
// that cannot be loaded gives.

#include "sim/scenario/Scenario.h"

namespace quorvane::cli::exitStatus {

inline constexpr int success = 0;
// `positions`: the table cannot be read or is not in the expected form.
inline constexpr int positionsFailed = 1;
// Arguments the program cannot follow.
inline constexpr int usage = 64;
// A scenario or a script line that makes no sense.
inline constexpr int badInput = 65;
// A scenario or script file that cannot be read.
inline constexpr int unreadable = 66;
// `--live` without an X display to show the desktop on.
inline constexpr int unavailable = 69;
// The desktop cannot be built, or the application's process ended without saying how.
inline constexpr int internal = 70;
// The simulated home folder cannot be made (its parent is missing, a file is in the way).
inline constexpr int cannotCreate = 73;
// A screenshot cannot be written.
inline constexpr int cannotWrite = 74;
// The simulated home folder is not the user's own (another user's, or a symbolic link).
inline constexpr int noPermission = 77;

inline int ofScenario(const sim::ScenarioError& error) {
    return error.kind() == sim::ScenarioError::Kind::unreadable ? unreadable : badInput;
}

}  // namespace quorvane::cli::exitStatus
