/*
 * Carries out pipe, descriptor and child process requests with Linux system calls. Reads and
 * writes go through outcome(), which turns a system call's count into a result with an error
 * number; a write to a marked descriptor is also wrapped in a BrokenPipeGuard. launch() builds the
 * argument list and the file actions, spawns the child and leaves a thread to reap it. mutex_
 * protects the set of marked descriptors and, while children are being launched, the list of
 * reaper threads.
 */
#include "sim/apps/PosixProcesses.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

extern char** environ;

namespace quorvane::sim {
namespace {

using platform::IoResult;

// Blocks the broken-pipe signal for this thread while it lives; a signal raised meanwhile is
// taken back (when it was not pending before) instead of being delivered on unblocking.
class BrokenPipeGuard {
  public:
    BrokenPipeGuard() {
        sigemptyset(&pipeOnly_);
        sigaddset(&pipeOnly_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        // Noted before blocking: a signal that was already pending belongs to someone else and has
        // to survive the guard.
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeOnly_, &previous_);
    }
    BrokenPipeGuard(const BrokenPipeGuard&) = delete;
    BrokenPipeGuard& operator=(const BrokenPipeGuard&) = delete;

    void raised() { raised_ = true; }

    ~BrokenPipeGuard() {
        // The signal is consumed while still blocked. Restoring the mask first would deliver it,
        // and its default action ends the process.
        if (raised_ && !wasPending_) {
            // A zero timeout makes this a poll: it takes the signal if it is there and returns at
            // once if not.
            const timespec now{0, 0};
            while (sigtimedwait(&pipeOnly_, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        // Puts back the mask found on entry instead of just unblocking, so a caller that had the
        // signal blocked keeps it so.
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }

  private:
    sigset_t pipeOnly_;
    sigset_t previous_;
    bool wasPending_ = false;
    bool raised_ = false;
};

// Has to be given the system call's result directly, since errno is read here and another call in
// between could change it. A count of 0 is a success with no error.
IoResult outcome(ssize_t count) {
    if (count < 0) {
        return IoResult{0, errno};
    }
    return IoResult{static_cast<std::size_t>(count), 0};
}

// The spawn's file actions: the given standard input and output, standard error to the null
// device. Every other descriptor of this process is close-on-exec or stays with the child.
class SpawnActions {
  public:
    explicit SpawnActions(const platform::ChildProcessRequest& request) {
        posix_spawn_file_actions_init(&actions_);
        // A negative descriptor adds no action, so the child inherits this process's own stream. A
        // duplicate made by dup2 does not carry close-on-exec, so the child keeps its streams even
        // when the given ends came from makePipe().
        if (request.standardInput >= 0) {
            posix_spawn_file_actions_adddup2(&actions_, request.standardInput, STDIN_FILENO);
        }
        if (request.standardOutput >= 0) {
            posix_spawn_file_actions_adddup2(&actions_, request.standardOutput, STDOUT_FILENO);
        }
        posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }

    const posix_spawn_file_actions_t* get() const { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

PosixProcesses::~PosixProcesses() {
    // Sends no signal: a child that never ends by itself keeps this waiting.
    for (std::thread& reaper : reapers_) {
        reaper.join();
    }
}

std::int32_t PosixProcesses::processIdentifier() {
    return ::getpid();
}

std::int32_t PosixProcesses::parentProcessIdentifier() {
    return ::getppid();
}

bool PosixProcesses::isPipe(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 && S_ISFIFO(status.st_mode);
}

platform::PipeDescriptors PosixProcesses::makePipe() {
    int ends[2];
    // The flag is set as the pipe is made, so a child spawned by another thread at that moment
    // cannot inherit the ends.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw platform::ProcessError(errno);
    }
    return {ends[0], ends[1]};
}

bool PosixProcesses::setNoSigPipe(int descriptor) {
    // Reading the flags serves only to check that the descriptor is open; a closed one is refused
    // and not marked.
    if (::fcntl(descriptor, F_GETFD) < 0) {
        return false;
    }
    std::lock_guard lock(mutex_);
    noSigPipe_.insert(descriptor);
    return true;
}

bool PosixProcesses::isMarkedNoSigPipe(int descriptor) {
    std::lock_guard lock(mutex_);
    return noSigPipe_.contains(descriptor);
}

bool PosixProcesses::setCloseOnExec(int descriptor) {
    return ::fcntl(descriptor, F_SETFD, FD_CLOEXEC) == 0;
}

void PosixProcesses::closeDescriptor(int descriptor) {
    {
        // The mark goes before the descriptor is closed. Once closed, its number can be handed out
        // again, and the new owner would otherwise start out marked or lose a mark of its own.
        std::lock_guard lock(mutex_);
        noSigPipe_.erase(descriptor);
    }
    ::close(descriptor);
}

platform::WaitOutcome PosixProcesses::waitReadable(int descriptor, Duration timeout) {
    using Steady = std::chrono::steady_clock;
    // A fixed deadline, so that a wait interrupted by signals resumes with the time left and not
    // with the full timeout.
    const auto deadline = Steady::now() + timeout;
    while (true) {
        // Rounded up so that poll does not give up early: 0.4 ms left waits 1 ms, where truncation
        // would give 0. Past the deadline the value is negative, which poll takes as no limit,
        // hence the clamp to 0 below.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Steady::now());
        pollfd entry{descriptor, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(std::max<long>(0, left.count())));
        if (ready > 0) {
            // End of file (the other end closed) counts as readable: the read answers 0.
            return (entry.revents & POLLNVAL) ? platform::WaitOutcome::failed
                                              : platform::WaitOutcome::readable;
        }
        if (ready == 0) {
            return platform::WaitOutcome::timedOut;
        }
        if (errno != EINTR) {
            return platform::WaitOutcome::failed;
        }
    }
}

IoResult PosixProcesses::read(int descriptor, std::span<std::uint8_t> buffer) {
    return outcome(::read(descriptor, buffer.data(), buffer.size()));
}

IoResult PosixProcesses::write(int descriptor, std::span<const std::uint8_t> bytes) {
    if (!isMarkedNoSigPipe(descriptor)) {
        return outcome(::write(descriptor, bytes.data(), bytes.size()));
    }
    BrokenPipeGuard guard;
    const IoResult result = outcome(::write(descriptor, bytes.data(), bytes.size()));
    // Only a write that failed with EPIPE raised the signal, so only then does the guard have one
    // to take back.
    if (result.error == EPIPE) {
        guard.raised();
    }
    return result;
}

std::int32_t PosixProcesses::launch(const platform::ChildProcessRequest& request) {
    // The executable's path comes first as the child's argv[0]; the request's own arguments follow
    // from argv[1].
    std::vector<std::string> arguments{request.executable};
    arguments.insert(arguments.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const SpawnActions actions(request);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, request.executable.c_str(), actions.get(), nullptr,
                                    argv.data(), environ);
    if (error != 0) {
        throw platform::ProcessError(error);
    }
    std::lock_guard lock(mutex_);
    // The thread captures only the identifier and touches no member, so it needs no lock; the lock
    // above covers the list, which several callers may extend at once.
    reapers_.emplace_back([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    });
    return pid;
}

}  // namespace quorvane::sim
