#pragma once

// The machine's real processes, pipes and descriptors behind the platform's process services:
// the simulated desktop runs on Linux, and where a process boundary is the point (the watcher
// of the hidden Settings instance) it is a real one.
//
// Linux has no descriptor flag that turns the broken-pipe signal off for one descriptor, so a
// descriptor marked with setNoSigPipe() is written with the signal blocked for the writing
// thread, and a signal the write raised is taken back before it is unblocked.
//
// Children are started with posix_spawn and reaped by a thread each; destroying this object
// waits for every child it started to end. Thread-safe.

#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/Processes.h"

namespace quorvane::sim {

class PosixProcesses final : public platform::Processes {
  public:
    PosixProcesses() = default;
    PosixProcesses(const PosixProcesses&) = delete;
    PosixProcesses& operator=(const PosixProcesses&) = delete;
    ~PosixProcesses() override;

    std::int32_t processIdentifier() override;
    std::int32_t parentProcessIdentifier() override;
    bool isPipe(int descriptor) override;
    platform::PipeDescriptors makePipe() override;
    bool setNoSigPipe(int descriptor) override;
    bool setCloseOnExec(int descriptor) override;
    void closeDescriptor(int descriptor) override;
    platform::WaitOutcome waitReadable(int descriptor, Duration timeout) override;
    platform::IoResult read(int descriptor, std::span<std::uint8_t> buffer) override;
    platform::IoResult write(int descriptor, std::span<const std::uint8_t> bytes) override;
    std::int32_t launch(const platform::ChildProcessRequest& request) override;

  private:
    bool isMarkedNoSigPipe(int descriptor);

    std::mutex mutex_;
    std::set<int> noSigPipe_;
    std::vector<std::thread> reapers_;
};

}  // namespace quorvane::sim
