#pragma once

// The modes in which the program is started by another process rather than by the user:
//   quorvane --watch-owned-settings OWNER SETTINGS LAUNCHTIME   the watcher of a hidden
//       Settings instance, started by the application that owns it (see SettingsLifetime)
//   quorvane --simulated-application NAME [--ignores-termination]   the real process of an
//       application the simulated desktop runs (see sim::SimulatedProcess)
//   quorvane --application-process ...   one of the application's processes in a scripted
//       run, started by the driver (see ApplicationSession, SessionSupervisor)
// They are decided before anything else.

#include <optional>

namespace quorvane::cli {

// The exit status when the arguments ask for one of these modes (which has then run);
// none otherwise.
std::optional<int> runProcessMode(int argc, char** argv);

}  // namespace quorvane::cli
