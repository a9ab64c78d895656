#pragma once

// How an application process of a scripted run ended, as it tells the driver that started it
// (through a pipe, just before it ends): the script ran out or failed, the application quit, it
// crashed on purpose, or it asked the system for a new instance of itself and quit. A process
// that ends without a report crashed for real.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::cli {

struct SessionReport {
    enum class Ending { scriptEnded, quit, crashed, relaunched };

    Ending ending = Ending::scriptEnded;
    // The run's exit status when the script ended; otherwise that of the first line that failed
    // so far (interactively a failure does not end the run).
    int status = 0;
    // Where the next process goes on.
    int nextLine = 1;
    int screenshotsTaken = 0;
    // A new instance: the identifier the system gave it, and its arguments.
    std::int32_t processIdentifier = 0;
    std::vector<std::string> arguments;

    // Fields separated by NUL bytes, so that any argument passes.
    std::string encode() const;
    // None for anything that is not a whole report.
    static std::optional<SessionReport> decode(std::string_view text);

    // Whether a process that sent this report ended as it says (`waitStatus` as waitpid gives
    // it): with the report's status, or killed at once after a crash. Something that fails on
    // the way out (a sanitizer's finding, a crash in clean-up) must not pass for a clean end.
    bool endedAsReported(int waitStatus) const;

    // Writes the report to `descriptor` whole and closes it; false when it cannot.
    bool send(int descriptor) const;
    // Reads until the other end closes `descriptor`; none when it wrote no whole report.
    static std::optional<SessionReport> receive(int descriptor);
};

}  // namespace quorvane::cli
