#pragma once

// Process identifiers the simulated system keeps for itself. This application's default is a
// fixed one, never the real process's, so that a run does not depend on the identifier the
// operating system happened to give it.

#include <cstdint>

namespace quorvane::sim::processIdentifiers {

// The window server, which owns the menu bars and the status item windows.
inline constexpr std::int32_t windowServer = 88;
// This application, unless the desktop is told another.
inline constexpr std::int32_t thisApplication = 4242;
// Where the identifiers of applications launched without one begin.
inline constexpr std::int32_t firstAssigned = 301;
// The range a scenario may use.
inline constexpr std::int32_t smallest = 1;
inline constexpr std::int32_t largest = 99999;

inline constexpr bool isReserved(std::int32_t pid) {
    return pid == windowServer || pid == thisApplication;
}

}  // namespace quorvane::sim::processIdentifiers
