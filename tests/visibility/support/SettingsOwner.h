#pragma once

// The test program as the owner of a hidden Settings instance, for tests that end the owner
// for real (a crash is a SIGKILL of this process):
//
//     visibility_tests --test-settings-owner
//
// It builds a simulated desktop on real time, opens Settings' Menu Bar pane in a new hidden
// instance (a real process), takes ownership of it (starting the watcher, a copy of this
// program), prints "ready SETTINGS WATCHER" and then carries out one command per line of its
// standard input, answering "ok": `release`, `activate`, `unhide`, `hide` (what the user does
// to the instance), `exit`, and `crash`, which ends it at once as a crash does (SIGKILL, no
// answer). End of input is `exit`. Any failure prints "failed WHAT".

#include <optional>

namespace quorvane::test {

inline constexpr const char* settingsOwnerArgument = "--test-settings-owner";

// The exit status when the arguments ask for this mode (which has then run); none otherwise.
std::optional<int> runSettingsOwner(int argc, char** argv);

}  // namespace quorvane::test
