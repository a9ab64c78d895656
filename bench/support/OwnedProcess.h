#pragma once

// A program a benchmark starts as its child, which the kernel ends (SIGKILL) when the thread that
// started it does, so when the benchmark ends in any way (its benchmarks run on its main thread):
// no X server or live window outlives the run that needed it.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvane::bench {

// A program that could not be started, or ended when it should have been running; what() says
// which and why.
class ProcessError : public std::runtime_error {
  public:
    explicit ProcessError(const std::string& what) : std::runtime_error(what) {}
};

class OwnedProcess {
  public:
    struct Launch {
        // The program (looked up on PATH when it has no slash) and its arguments.
        std::vector<std::string> arguments;
        // Added to this process's environment, as NAME=VALUE; a name given replaces the one
        // inherited.
        std::vector<std::string> environment;
        // Where its standard output and standard error go; -1 for /dev/null.
        int output = -1;
        int errors = -1;
        // A descriptor it gets as its 3, or -1 for none.
        int third = -1;
    };

    // Throws ProcessError when the program cannot be executed (not found, not executable).
    explicit OwnedProcess(const Launch& launch);
    // Stops it as stop() does.
    ~OwnedProcess();
    OwnedProcess(const OwnedProcess&) = delete;
    OwnedProcess& operator=(const OwnedProcess&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& name() const { return name_; }

    // How it ended, once it has: its exit status, or 128 + the signal that ended it; none while
    // it runs.
    std::optional<int> exitStatus();
    // Waits up to `limit` for it to end; answers whether it has.
    bool waitForExit(std::chrono::milliseconds limit);
    // SIGTERM, then SIGKILL when it has not ended within `grace`.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

  private:
    std::string name_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace quorvane::bench
