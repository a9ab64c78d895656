#pragma once

// What the Linux kernel tells about a process through /proc: its executable, its state and when
// it started. The simulated system uses it for the applications it runs as real processes; the
// start time is what tells a process from a later one that was given the same identifier.
// Thread-safe (it only reads).

#include <cstdint>
#include <optional>
#include <string>

namespace quorvane::sim {

struct KernelProcess {
    std::int32_t pid = 0;
    std::int32_t parent = 0;
    char state = '?';  // 'R', 'S', 'Z' (ended, not yet reaped), ...
    // Clock ticks from the machine's start to the process's.
    std::uint64_t startTicks = 0;

    bool hasEnded() const { return state == 'Z' || state == 'X'; }
};

class ProcessTable {
  public:
    ProcessTable() = delete;

    // None when there is no such process (or /proc cannot be read).
    static std::optional<KernelProcess> process(std::int32_t pid);
    // The file the process runs (/proc/PID/exe); none when it is gone or not ours to see.
    static std::optional<std::string> executable(std::int32_t pid);
    // When the process started, in seconds since 1970 (the machine's start plus its start
    // ticks); none when that cannot be read.
    static std::optional<double> startDate(const KernelProcess& process);

    // The fields of one /proc/PID/stat line; none when it is not in that form. The process
    // name between parentheses may itself hold spaces and parentheses.
    static std::optional<KernelProcess> parseStat(std::string_view line);
};

}  // namespace quorvane::sim
