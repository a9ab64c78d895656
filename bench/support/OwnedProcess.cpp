/*
 * Starts a program with fork and exec, and learns through a pipe whether the exec worked. The
 * parent prepares strings and descriptors before the fork; the child rewires its descriptors and
 * execs, and the pipe then brings the constructor either an errno or end of file. After that
 * exitStatus() reaps the child once and keeps the result in status_, on which waiting, stopping
 * and destruction all rest.
 */
#include "support/OwnedProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <thread>

extern char** environ;

namespace quorvane::bench {
namespace {

std::vector<std::string> environmentWith(const std::vector<std::string>& added) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        const std::size_t equals = text.find('=');
        // The "=" keeps a given PATH=/x from also replacing PATHS=/y. An entry without "=" gives
        // an empty name here (npos + 1 is 0), which every string starts with, hence the npos test
        // below.
        const std::string_view name = text.substr(0, equals + 1);  // with its "="
        const bool replaced =
            equals != std::string_view::npos &&
            std::any_of(added.begin(), added.end(), [&](const std::string& given) {
                return std::string_view(given).starts_with(name);
            });
        if (!replaced) {
            merged.emplace_back(text);
        }
    }
    merged.insert(merged.end(), added.begin(), added.end());
    return merged;
}

// The pointers lead into the strings' own buffers, so the vector must outlive them unchanged. exec
// finds the end of the list by the closing null.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Between fork and exec only async-signal-safe calls: the parent may have other threads.
[[noreturn]] void becomeProgram(const OwnedProcess::Launch& launch, char* const* argv,
                                char* const* envp, pid_t parent, int nullFd, int reportFd) {
    // Set before the check: a parent that ended in between would not send it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) {
        ::_exit(127);
    }
    ::dup2(nullFd, STDIN_FILENO);
    ::dup2(launch.output >= 0 ? launch.output : nullFd, STDOUT_FILENO);
    ::dup2(launch.errors >= 0 ? launch.errors : nullFd, STDERR_FILENO);
    if (launch.third == 3) {
        ::fcntl(3, F_SETFD, 0);  // dup2 onto itself would keep close-on-exec
    } else if (launch.third >= 0) {
        ::dup2(launch.third, 3);
    }
    ::execvpe(argv[0], argv, envp);
    // Copied at once, since the write may change errno.
    const int error = errno;
    [[maybe_unused]] const auto written = ::write(reportFd, &error, sizeof error);
    ::_exit(127);
}

// A close-on-exec pipe whose ends are above the descriptors a child is given (0 to 3).
bool highPipe(int ends[2]) {
    int low[2];
    if (::pipe2(low, O_CLOEXEC) != 0) {
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        // Takes the lowest free descriptor from 10 up, so the dup2 calls in the child cannot
        // overwrite the report pipe.
        ends[i] = ::fcntl(low[i], F_DUPFD_CLOEXEC, 10);
        ::close(low[i]);
    }
    return ends[0] >= 0 && ends[1] >= 0;
}

// The errno the child reported before exec failed, or 0 once exec has closed the pipe.
int execError(int readEnd) {
    int error = 0;
    ssize_t count;
    // Blocks until the child execs or exits, so the parent must have closed its own write end
    // first, or end of file would never come.
    while ((count = ::read(readEnd, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return count == static_cast<ssize_t>(sizeof error) ? error : 0;
}

}  // namespace

OwnedProcess::OwnedProcess(const Launch& launch)
    : name_(launch.arguments.empty() ? std::string() : launch.arguments.front()) {
    if (launch.arguments.empty()) {
        throw ProcessError("no program to start");
    }
    std::vector<std::string> arguments = launch.arguments;
    // Built before the fork because allocating memory is not async-signal-safe.
    std::vector<std::string> environment = environmentWith(launch.environment);
    const std::vector<char*> argv = pointersTo(arguments);
    const std::vector<char*> envp = pointersTo(environment);
    const int nullFd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    int report[2] = {-1, -1};
    if (nullFd < 0 || !highPipe(report)) {
        throw ProcessError("cannot start " + name_ + ": " + std::strerror(errno));
    }
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        becomeProgram(launch, argv.data(), envp.data(), parent, nullFd, report[1]);
    }
    // Kept before the close calls, which may set errno themselves.
    const int forkError = errno;
    ::close(nullFd);
    ::close(report[1]);
    const int error = pid_ < 0 ? forkError : execError(report[0]);
    ::close(report[0]);
    if (error != 0) {
        if (pid_ > 0) {
            ::waitpid(pid_, nullptr, 0);  // it has ended already
        }
        throw ProcessError("cannot start " + name_ + ": " + std::strerror(error));
    }
}

OwnedProcess::~OwnedProcess() {
    stop();
}

std::optional<int> OwnedProcess::exitStatus() {
    if (!status_) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // A child can be reaped only once, so the answer is stored for later calls. Exit
            // status 3 gives 3; an end by SIGKILL (9) gives 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }
    return status_;
}

bool OwnedProcess::waitForExit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Polls every 5 ms and looks before it checks the deadline, so a limit of zero still notices a
    // child that has ended.
    while (!exitStatus()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void OwnedProcess::stop(std::chrono::milliseconds grace) {
    // Once reaped, the pid may belong to another process, so no signal is sent after that. Until
    // then the kernel keeps it reserved, even for a child that has already ended.
    if (exitStatus()) {
        return;
    }
    ::kill(pid_, SIGTERM);
    if (!waitForExit(grace)) {
        ::kill(pid_, SIGKILL);
        // Reaps the killed child. Each wait has its own grace, so a stop can take up to twice
        // that: about 10 s with the default of 5 s.
        waitForExit(grace);
    }
}

}  // namespace quorvane::bench
