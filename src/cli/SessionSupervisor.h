#pragma once

// The driver's side of a run: it starts the application's first process, and whenever one ends
// with the application gone (it quit, crashed, or opened a new instance of itself), the next one
// over the same home at the line after, as a person at the desk would open it again.
// Each process is a new `quorvane` (the program's own executable) in its application-process
// mode, so that what survives from one to the next is only what the home's files hold. The run
// ends with the status of the process in which the script ended.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "cli/SessionArguments.h"
#include "cli/SessionReport.h"

namespace quorvane::cli {

class SessionSupervisor {
  public:
    // `lastActionLine`: the script's last line that holds an action, after which no process is
    // started again; none interactively, where more lines may always come.
    SessionSupervisor(std::string applicationName, std::optional<int> lastActionLine,
                      std::ostream& out, std::ostream& errors)
        : applicationName_(std::move(applicationName)),
          lastActionLine_(lastActionLine),
          out_(out),
          errors_(errors) {}

    // With live windows there are no lines: the application is opened again only as the new
    // instance it asked for, and its quitting ends the run.
    static SessionSupervisor forLiveWindows(std::string applicationName, std::ostream& out,
                                            std::ostream& errors) {
        SessionSupervisor supervisor(std::move(applicationName), std::nullopt, out, errors);
        supervisor.reopening_ = Reopening::newInstanceOnly;
        return supervisor;
    }

    // Answers the run's exit status.
    int run(SessionArguments first);

  private:
    struct Ended {
        std::optional<SessionReport> report;
        // As waitpid gives it.
        int waitStatus = 0;
    };

    // Starts one process and waits for its end; throws std::system_error when it cannot start.
    Ended runProcess(const SessionArguments& arguments);
    // What the run says about a process that ended with the application gone, and whether
    // another one follows.
    bool announce(const SessionReport& report, int process);
    // A process that ended without a report, or otherwise than it reported.
    int lost(const Ended& ended, int process);

    // When an application that is gone is opened again.
    enum class Reopening { whileLinesRemain, newInstanceOnly };

    std::string applicationName_;
    std::optional<int> lastActionLine_;
    Reopening reopening_ = Reopening::whileLinesRemain;
    std::ostream& out_;
    std::ostream& errors_;
};

}  // namespace quorvane::cli
