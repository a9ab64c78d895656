#pragma once

// The processes of the machine as this application meets them: its own identifiers, file
// descriptors and pipes, and the child processes it starts. The operations mirror the POSIX
// calls (and the platform's child-process launch) the system relies on; a call that fails
// answers the system's error number (`errno`), so callers can tell an interrupted call (EINTR)
// from a real failure.
//
// Thread-safe: the watcher reads its standard input on a background thread.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/Error.h"
#include "base/Time.h"

namespace quorvane::platform {

// A process could not be started, or a pipe could not be made: the system's error number and
// its own text.
class ProcessError : public Error {
  public:
    static constexpr const char* errorDomain = "NSPOSIXErrorDomain";

    explicit ProcessError(int number);

    int number() const { return number_; }
    // The system's text for the error number; this error has no string-table key.
    std::string localizedDescription(const StringTable& strings) const override;

  private:
    int number_;
};

struct PipeDescriptors {
    int read = -1;
    int write = -1;
};

// What a read or write did: the bytes it moved, or the error number it failed with.
struct IoResult {
    std::size_t count = 0;
    int error = 0;

    bool failed() const { return error != 0; }
    bool interrupted() const { return error == EINTR; }
};

enum class WaitOutcome { readable, timedOut, failed };

struct ChildProcessRequest {
    std::string executable;
    std::vector<std::string> arguments;  // after the program's own path
    // The descriptors the child gets as its standard input and output; standard error goes to
    // the null device.
    int standardInput = -1;
    int standardOutput = -1;
};

class Processes {
  public:
    static constexpr int standardInput = 0;
    static constexpr int standardOutput = 1;

    virtual ~Processes() = default;

    // This process and its parent, as the kernel knows them (`getpid`, `getppid`).
    virtual std::int32_t processIdentifier() = 0;
    virtual std::int32_t parentProcessIdentifier() = 0;

    // Whether the descriptor is a pipe (`fstat`, file type FIFO).
    virtual bool isPipe(int descriptor) = 0;

    // A new pipe. Both ends are closed in child processes unless handed to one as its standard
    // input or output. Throws ProcessError.
    virtual PipeDescriptors makePipe() = 0;
    // Writing to the descriptor when nobody reads the pipe any more fails with EPIPE instead of
    // raising the broken-pipe signal (`fcntl` F_SETNOSIGPIPE); false when that cannot be set.
    virtual bool setNoSigPipe(int descriptor) = 0;
    // `fcntl` F_SETFD FD_CLOEXEC; false when that failed.
    virtual bool setCloseOnExec(int descriptor) = 0;
    // Errors are ignored.
    virtual void closeDescriptor(int descriptor) = 0;

    // Waits (blocking the calling thread, in real time) until the descriptor has something to
    // read or its other end is closed (`poll`).
    virtual WaitOutcome waitReadable(int descriptor, Duration timeout) = 0;
    virtual IoResult read(int descriptor, std::span<std::uint8_t> buffer) = 0;
    virtual IoResult write(int descriptor, std::span<const std::uint8_t> bytes) = 0;

    // Starts a child process and answers its process identifier; it is reaped when it ends.
    // Throws ProcessError.
    virtual std::int32_t launch(const ChildProcessRequest& request) = 0;
};

}  // namespace quorvane::platform
