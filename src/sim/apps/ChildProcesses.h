#pragma once

// The real processes the simulated system runs applications in: each one a copy of the
// program the desktop was given, started in its simulated-application mode, which does nothing
// but live until it is asked to end (and, for an application that refuses, ignores that).
// Another process can therefore end it for real, with a signal, as the watcher of the hidden
// Settings instance does.
//
// A thread per child waits for it to end and then tells the world (on the main loop, with its
// lock held). Destroying this part ends every child that still runs and waits for it: nothing
// outlives the simulated system that started it.
//
// The world's lock guards the calls; the waiting threads share only `running_` and
// `discarded_`, under a lock of their own.

#include <csignal>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sim/apps/ApplicationState.h"
#include "sim/world/Scheduler.h"

namespace quorvane::sim {

class ChildProcesses {
  public:
    // The argument that starts a program in its simulated-application mode, followed by the
    // application's name and, for one that refuses to end when asked, `ignoresTermination`.
    static constexpr std::string_view modeArgument = "--simulated-application";
    static constexpr std::string_view ignoresTermination = "--ignores-termination";

    // Without a program no application can run as a real process.
    ChildProcesses(std::optional<std::string> program, Scheduler& scheduler);
    ChildProcesses(const ChildProcesses&) = delete;
    ChildProcesses& operator=(const ChildProcesses&) = delete;
    ~ChildProcesses();

    // Called on the main loop, with the world's lock held, once a child ended.
    void onEnded(std::function<void(std::int32_t pid)> ended) { ended_ = std::move(ended); }

    enum class Termination { honoured, ignored };
    struct Started {
        std::int32_t pid = 0;
        RealProcess process;
    };
    // None when there is no program or it cannot be started.
    std::optional<Started> start(const std::string& name, Termination termination);

    // Sends the signal to a child that has not been reaped; false for any other process.
    bool signal(std::int32_t pid, int signal);
    // Ends a child the simulated system will not run an application in (one given an
    // identifier the simulation uses already): its end is not reported, since the identifier
    // may name another application.
    void discard(std::int32_t pid);
    bool isRunning(std::int32_t pid);

  private:
    void reap(std::int32_t pid);

    std::optional<std::string> program_;
    Scheduler& scheduler_;
    std::function<void(std::int32_t)> ended_;
    std::mutex mutex_;
    std::set<std::int32_t> running_;
    std::set<std::int32_t> discarded_;
    std::vector<std::thread> reapers_;
};

}  // namespace quorvane::sim
