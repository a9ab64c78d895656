#pragma once

// The other side of ChildProcesses: what a program does when it is started as a simulated
// application's real process. It has nothing to show (the simulated system draws its windows);
// it lives until it is asked to end (SIGTERM ends it, unless started to ignore that, as an
// application that refuses to quit) or killed, and at most an hour, so that a stray one never
// stays for good.

#include <span>
#include <string_view>

#include "base/Time.h"

namespace quorvane::sim {

class SimulatedProcess {
  public:
    static constexpr Duration longestLife = seconds(3600);

    SimulatedProcess() = delete;

    // Whether the arguments (after the program's path) start this mode.
    static bool isRequested(std::span<const std::string_view> arguments);
    // Runs the mode; answers the exit status (64 for arguments it does not take).
    static int run(std::span<const std::string_view> arguments);
};

}  // namespace quorvane::sim
