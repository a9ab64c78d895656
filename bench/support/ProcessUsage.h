#pragma once

// What a running process has used so far, read from /proc as any other process may.

#include <sys/types.h>

namespace quorvane::bench {

struct ProcessUsage {
    // User and system CPU time of all its threads, also those that have ended (utime + stime of
    // /proc/PID/stat, in clock ticks: 10 ms here).
    double cpuSeconds = 0;
    // The same to the nanosecond, from the scheduler (/proc/PID/task/*/schedstat), for the
    // threads now there only.
    double runSeconds = 0;
    // Voluntary and involuntary context switches of its threads now there
    // (/proc/PID/task/*/status): the kernel keeps no sum for threads that have ended. A thread
    // that sleeps and is woken counts one, and so does one the scheduler takes the core from.
    long long contextSwitches = 0;
    int threads = 0;
    int processes = 1;

    // Throws std::runtime_error when /proc has no such process or its entry does not read.
    static ProcessUsage of(pid_t pid);
    // The process and all its descendants now there (a driver and the processes it runs),
    // summed.
    static ProcessUsage ofTree(pid_t pid);
};

}  // namespace quorvane::bench
