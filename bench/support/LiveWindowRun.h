#pragma once

// `quorvane --live` as a person at it meets it, for benchmarks: an Xvfb server of its own
// (1920x1200, so the laptop's 1728x1117 window is not scaled), the program on it over a fresh
// home in a temporary folder, and this process's own connection to the server to find the
// program's window by its title, click in it with XTest and read its pixels back. It knows the
// program only by its command line, its window's title, the transcripts it prints and /proc.
// Every wait is bounded; whatever does not happen in time throws LiveRunError, saying what and
// adding the end of the program's standard error.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/OwnedProcess.h"

namespace quorvane::bench {

class LiveRunError : public std::runtime_error {
  public:
    explicit LiveRunError(const std::string& what) : std::runtime_error(what) {}
};

class LiveWindowRun {
  public:
    // A rectangle of the window, in its pixels.
    struct Area {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // Starts the server and the program and returns once the window is up and the launch has
    // folded the menu bar (a transcript with "off screen:").
    LiveWindowRun(const std::filesystem::path& program, const std::filesystem::path& scenario);
    // Closes the window as a window manager would, then stops the program and the server and
    // removes the temporary folder.
    ~LiveWindowRun();
    LiveWindowRun(const LiveWindowRun&) = delete;
    LiveWindowRun& operator=(const LiveWindowRun&) = delete;

    pid_t programPid() const { return program_->pid(); }
    int windowWidth() const { return windowWidth_; }

    // Puts the pointer on the window's pixel.
    void movePointer(int x, int y);
    // Presses and releases the left button where the pointer is, sent together.
    void click();
    // The area's pixels as the server has them now.
    std::vector<char> pixels(const Area& area);
    // Polls the area until its pixels differ from `before`; answers whether they did in time.
    bool waitForChange(const Area& area, const std::vector<char>& before,
                       std::chrono::milliseconds limit);
    // Returns once the area has kept the same pixels for `quiet`; throws past `limit`.
    void waitForStill(const Area& area, std::chrono::milliseconds quiet,
                      std::chrono::milliseconds limit);
    // Returns once the last transcript printed meets `wanted`; throws past `limit`, with
    // `what` saying what did not show.
    void waitForTranscript(const std::function<bool(const std::string&)>& wanted,
                           const std::string& what, std::chrono::milliseconds limit);
    // Throws when the program has ended.
    void checkRunning();

  private:
    struct Connection;

    void startServer();
    void connect();
    void startProgram(const std::filesystem::path& program, const std::filesystem::path& scenario);
    void findWindow(std::chrono::milliseconds limit);
    void closeWindow();
    // What the destructor does; also when the constructor fails half way.
    void shutDown();
    std::string lastTranscript() const;
    [[noreturn]] void fail(const std::string& what) const;

    std::filesystem::path folder_;
    std::string displayName_;
    std::unique_ptr<OwnedProcess> server_;
    std::unique_ptr<Connection> connection_;
    std::unique_ptr<OwnedProcess> program_;
    int windowWidth_ = 0;
};

}  // namespace quorvane::bench
