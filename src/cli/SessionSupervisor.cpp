/*
 * Runs the application as a chain of child processes, one at a time. For each, runProcess() starts
 * the child and collects its report and wait status, run() checks that the two agree, and
 * announce() prints what happened and decides whether another follows. The report's next line,
 * screenshot count and status go into the next child's arguments. A child that cannot be started,
 * or whose end does not match its report, ends the run with the internal status.
 */
#include "cli/SessionSupervisor.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <system_error>
#include <vector>

#include "cli/ExitStatus.h"
#include "sim/apps/ProcessIdentifiers.h"

namespace quorvane::cli {
namespace {

using Ending = SessionReport::Ending;

// Linux's link to the program now running, so the child is the same executable whatever name or
// directory this one was started with.
constexpr const char* ownExecutable = "/proc/self/exe";

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

}  // namespace

int SessionSupervisor::run(SessionArguments first) {
    SessionArguments next = std::move(first);
    // The identifier of the current process. A relaunch reports the next one itself; after a quit
    // or crash it is counted up here, so 500 is followed by 501.
    std::int32_t pid = next.processIdentifier.value_or(sim::processIdentifiers::thisApplication);
    for (int process = 1;; ++process) {
        Ended ended;
        try {
            ended = runProcess(next);
        } catch (const std::system_error& error) {
            errors_ << "quorvane: cannot start the application's process: " << error.what() << "\n";
            return exitStatus::internal;
        }
        // Nothing in the report is used before this check, because a process that failed on its
        // way out may still have sent a good one.
        if (!ended.report || !ended.report->endedAsReported(ended.waitStatus)) {
            return lost(ended, process);
        }
        const SessionReport& report = *ended.report;
        // The test for scriptEnded comes first, so announce() prints only when the application is
        // gone and the script has not ended.
        if (report.ending == Ending::scriptEnded || !announce(report, process)) {
            return report.status;
        }
        // The system gives each new instance the next identifier.
        pid = report.ending == Ending::relaunched ? report.processIdentifier : pid + 1;
        next.processIdentifier = pid;
        // The arguments the run began with reach the first process only: a relaunch brings its own
        // list, and a quit or crash leaves none.
        next.applicationArguments =
            report.ending == Ending::relaunched ? report.arguments : std::vector<std::string>{};
        next.firstLine = report.nextLine;
        next.screenshotsTaken = report.screenshotsTaken;
        // Passed on so that a later process without failures does not hide an earlier failed line.
        next.firstFailure = report.status;
    }
}

bool SessionSupervisor::announce(const SessionReport& report, int process) {
    const bool linesRemain = !lastActionLine_ || report.nextLine <= *lastActionLine_;
    const bool goesOn = reopening_ == Reopening::whileLinesRemain
                            ? linesRemain
                            : report.ending == Ending::relaunched;
    switch (report.ending) {
        case Ending::quit:
            out_ << applicationName_ << " has quit";
            break;
        case Ending::crashed:
            out_ << applicationName_ << " crashed (process " << process << ")";
            break;
        case Ending::relaunched:
            out_ << applicationName_ << " has quit to open a new instance of itself (pid "
                 << report.processIdentifier;
            if (!report.arguments.empty()) {
                out_ << ", arguments " << joined(report.arguments);
            }
            out_ << ")";
            break;
        case Ending::scriptEnded:
            break;
    }
    if (goesOn) {
        out_ << "; opening it again (process " << process + 1 << ")\n";
    } else if (reopening_ == Reopening::whileLinesRemain) {
        out_ << "; the script has no lines left\n";
    } else {
        out_ << "\n";
    }
    out_ << std::flush;
    return goesOn;
}

int SessionSupervisor::lost(const Ended& ended, int process) {
    errors_ << "quorvane: the application's process " << process << " ended "
            << (ended.report ? "otherwise than it reported" : "without a report") << " (";
    // waitpid is called without WUNTRACED, so a child was either killed by a signal or exited, and
    // the other branch may read an exit status.
    if (WIFSIGNALED(ended.waitStatus)) {
        errors_ << "killed by signal " << WTERMSIG(ended.waitStatus) << ": "
                << strsignal(WTERMSIG(ended.waitStatus));
    } else {
        errors_ << "exit status " << WEXITSTATUS(ended.waitStatus);
    }
    errors_ << ")\n";
    return exitStatus::internal;
}

SessionSupervisor::Ended SessionSupervisor::runProcess(const SessionArguments& arguments) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    SessionArguments given = arguments;
    // A descriptor keeps its number across fork and execv, so it can be written into the arguments
    // before the child exists.
    given.reportDescriptor = report[1];
    std::vector<std::string> words = given.encode();
    words.insert(words.begin(), "quorvane");
    std::vector<char*> argv;
    // The pointers lead into the strings of `words`, so the program's name is inserted before this
    // loop and the list must stay unchanged until execv.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    // What this process printed comes before what the next one prints.
    out_ << std::flush;
    errors_ << std::flush;
    std::cout << std::flush;
    // An interrupt typed at the terminal reaches the whole process group: the application's
    // process ends by it, and the run outlives it to say so and remove its temporary home.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    sigaction(SIGINT, &ignore, &previous);
    // Read before the fork: a child that asked for its parent later might already see the process
    // that adopted it.
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        // Saved first, because the clean-up calls below may change errno.
        const int error = errno;
        sigaction(SIGINT, &previous, nullptr);
        close(report[0]);
        close(report[1]);
        throw std::system_error(error, std::generic_category(), "fork");
    }
    if (child == 0) {
        // A run killed from outside takes its application with it (windows and all), as a
        // crash of the system's session would; the check closes the race with a parent that
        // died before the request.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(exitStatus::internal);
        }
        // An ignored signal stays ignored across execv, so without this an interrupt would not end
        // the application either.
        sigaction(SIGINT, &previous, nullptr);
        // Only the write end goes over to the new program.
        fcntl(report[1], F_SETFD, 0);
        execv(ownExecutable, argv.data());
        // Reached only when execv fails. _exit skips the exit handlers copied from the driver, and
        // since no report was written, the parent goes to lost().
        _exit(exitStatus::internal);
    }
    // Must come before receive(): while this process holds a write end, the read never meets the
    // end of file and the run would hang.
    close(report[1]);
    Ended ended;
    // Read to the end before waiting: a child blocked on a full pipe could not exit, and waitpid
    // would wait for it forever.
    ended.report = SessionReport::receive(report[0]);
    close(report[0]);
    while (waitpid(child, &ended.waitStatus, 0) < 0 && errno == EINTR) {
    }
    sigaction(SIGINT, &previous, nullptr);
    return ended;
}

}  // namespace quorvane::cli
