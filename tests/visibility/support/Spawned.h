#pragma once

// A program a test starts for real, with a pipe to its standard input (or the null device) and
// one from its standard output, and bounded waits for what it writes and for its end. Whatever
// still runs when the object goes is killed and reaped.
//
// Tests that end a process whose children must then become theirs make this process a
// subreaper (adoptOrphans()): the children of a process that dies are reparented here, to be
// reaped with reap().

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace quorvane::test {

inline constexpr std::chrono::milliseconds processPatience{30'000};

// How a process ended: its exit status, or 128 + the signal that ended it.
inline int endStatus(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// Waits for a child of this process to end, at most the bound; none when it did not.
inline std::optional<int> reap(pid_t pid, std::chrono::milliseconds limit = processPatience) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return endStatus(status);
        }
        if (done < 0 && errno != EINTR) {
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Whether a child of this process runs and has not been reaped.
inline bool isRunningChild(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == 0;
}

inline void adoptOrphans() {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

class Spawned {
  public:
    enum class Input { pipe, nullDevice };

    Spawned(const std::vector<std::string>& arguments, Input input = Input::pipe) {
        int in[2] = {-1, -1};
        int out[2] = {-1, -1};
        ::pipe2(out, O_CLOEXEC);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (input == Input::pipe) {
            ::pipe2(in, O_CLOEXEC);
            posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        }
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<std::string> copies = arguments;
        std::vector<char*> argv;
        for (std::string& argument : copies) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        if (in[0] >= 0) {
            ::close(in[0]);
        }
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    Spawned(const Spawned&) = delete;
    Spawned& operator=(const Spawned&) = delete;
    ~Spawned() {
        closeInput();
        if (output_ >= 0) {
            ::close(output_);
        }
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            reap(pid_);
        }
    }

    pid_t pid() const { return pid_; }

    void write(std::string_view text) {
        while (!text.empty()) {
            const ssize_t count = ::write(input_, text.data(), text.size());
            if (count <= 0) {
                return;
            }
            text.remove_prefix(static_cast<std::size_t>(count));
        }
    }
    void closeInput() {
        if (input_ >= 0) {
            ::close(input_);
            input_ = -1;
        }
    }

    // What it writes, up to the end of a line; none when it ends its output first or the
    // bound passes.
    std::optional<std::string> readLine() {
        std::string line;
        while (true) {
            const auto byte = readByte();
            if (!byte) {
                return std::nullopt;
            }
            if (*byte == '\n') {
                return line;
            }
            line.push_back(static_cast<char>(*byte));
        }
    }
    // One byte of its output; none at the end of its output or when the bound passes.
    std::optional<std::uint8_t> readByte() {
        pollfd entry{output_, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(processPatience.count())) <= 0) {
            return std::nullopt;
        }
        std::uint8_t byte = 0;
        if (::read(output_, &byte, 1) != 1) {
            return std::nullopt;
        }
        return byte;
    }

    // Its end status (see endStatus), once it ended within the bound.
    std::optional<int> wait() {
        if (!status_ && pid_ > 0) {
            status_ = reap(pid_);
        }
        return status_;
    }
    void kill(int signal) { ::kill(pid_, signal); }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::optional<int> status_;
};

}  // namespace quorvane::test
