/*
 * Spawns the given program as a child for each application and follows it on a thread until it
 * ends. start() enters the pid in running_ and gives it a thread in reap(), which waits, takes the
 * pid out again and posts the end to the main loop. signal() and discard() act only on pids still
 * in running_, so mutex_ keeps signalling and reaping apart. A pid that discard() marked is reaped
 * without a report.
 */
#include "sim/apps/ChildProcesses.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "sim/apps/ProcessTable.h"

extern char** environ;

namespace quorvane::sim {

ChildProcesses::ChildProcesses(std::optional<std::string> program, Scheduler& scheduler)
    : program_(std::move(program)), scheduler_(scheduler) {}

ChildProcesses::~ChildProcesses() {
    {
        std::lock_guard lock(mutex_);
        for (std::int32_t pid : running_) {
            ::kill(pid, SIGKILL);
        }
    }
    // Joined with the lock released, since reap() needs it to finish; holding it here would
    // deadlock.
    for (std::thread& reaper : reapers_) {
        reaper.join();
    }
}

std::optional<ChildProcesses::Started> ChildProcesses::start(const std::string& name,
                                                             Termination termination) {
    if (!program_ || program_->empty()) {
        return std::nullopt;
    }
    std::vector<std::string> arguments{*program_, std::string(modeArgument), name};
    if (termination == Termination::ignored) {
        arguments.emplace_back(ignoresTermination);
    }
    // argv points into the strings of `arguments`, so it is filled after the last one is added:
    // growing that vector could move them.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        posix_spawn_file_actions_addopen(&actions, descriptor, "/dev/null", O_RDWR, 0);
    }
    pid_t pid = 0;
    const int error =
        ::posix_spawn(&pid, program_->c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return std::nullopt;
    }
    // Read before anyone can reap it: an ended child stays in the table until then.
    const auto kernel = ProcessTable::process(pid);
    const auto date = kernel ? ProcessTable::startDate(*kernel) : std::nullopt;
    const auto executable = ProcessTable::executable(pid);
    {
        // reap() needs this lock to erase the pid, so even a child that ended at once is entered
        // before it is taken out.
        std::lock_guard lock(mutex_);
        running_.insert(pid);
        reapers_.emplace_back([this, pid] { reap(pid); });
    }
    if (!kernel || !date || !executable) {
        discard(pid);
        return std::nullopt;
    }
    return Started{pid, RealProcess{*executable, kernel->startTicks, *date}};
}

void ChildProcesses::reap(std::int32_t pid) {
    // Waits without reaping first, so that a signal sent meanwhile still reaches this child
    // and never a later process given the same identifier.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 &&
           errno == EINTR) {
    }
    {
        // Erasing and reaping share one hold of the lock, so a pid found in running_ is still
        // unreaped and cannot name another process. The child has already ended, so waitpid() does
        // not hold the lock for long.
        std::lock_guard lock(mutex_);
        running_.erase(pid);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (discarded_.erase(pid) > 0) {
            return;
        }
    }
    scheduler_.postUnderLock([this, pid] {
        if (ended_) {
            ended_(pid);
        }
    });
}

bool ChildProcesses::signal(std::int32_t pid, int signal) {
    std::lock_guard lock(mutex_);
    return running_.contains(pid) && ::kill(pid, signal) == 0;
}

void ChildProcesses::discard(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    if (running_.contains(pid) && ::kill(pid, SIGKILL) == 0) {
        discarded_.insert(pid);
    }
}

bool ChildProcesses::isRunning(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    return running_.contains(pid);
}

}  // namespace quorvane::sim
