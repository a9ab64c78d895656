#pragma once

// Process services a test scripts: the identifiers this process and its parent have, whether
// standard input is a pipe, whether descriptors take the no-broken-pipe flag, what arrives on
// standard input (a byte, end of file or a failure, when the test says so) and what was written
// to each descriptor. A read of standard input waits on the clock until the test supplies it,
// so virtual time sees it as waiting, not as work.

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "base/Clock.h"
#include "platform/Processes.h"

namespace quorvane::test {

class ScriptedProcesses : public platform::Processes {
  public:
    explicit ScriptedProcesses(Clock& clock) : clock_(clock) {}

    std::int32_t self = 4242;
    std::int32_t parent = 400;
    bool standardInputIsPipe = true;
    bool noSigPipeWorks = true;

    enum class Input { none, byte, endOfFile, failure };
    void supply(Input input) {
        input_.store(input);
        clock_.notify();
    }

    std::vector<std::uint8_t> written(int descriptor) {
        std::lock_guard lock(mutex_);
        return written_[descriptor];
    }
    int readsOfStandardInput() const { return reads_.load(); }

    std::int32_t processIdentifier() override { return self; }
    std::int32_t parentProcessIdentifier() override { return parent; }
    bool isPipe(int descriptor) override {
        return descriptor == standardInput ? standardInputIsPipe : false;
    }
    platform::PipeDescriptors makePipe() override { throw platform::ProcessError(EMFILE); }
    bool setNoSigPipe(int) override { return noSigPipeWorks; }
    bool setCloseOnExec(int) override { return true; }
    void closeDescriptor(int) override {}
    platform::WaitOutcome waitReadable(int, Duration) override {
        return platform::WaitOutcome::failed;
    }
    platform::IoResult read(int descriptor, std::span<std::uint8_t> buffer) override {
        if (descriptor != standardInput || buffer.empty()) {
            return {0, EBADF};
        }
        ++reads_;
        clock_.waitUntil(std::nullopt, [this] { return input_.load() != Input::none; });
        switch (input_.load()) {
            case Input::byte:
                buffer[0] = 1;
                return {1, 0};
            case Input::endOfFile:
                return {0, 0};
            default:
                return {0, EIO};
        }
    }
    platform::IoResult write(int descriptor, std::span<const std::uint8_t> bytes) override {
        std::lock_guard lock(mutex_);
        auto& out = written_[descriptor];
        out.insert(out.end(), bytes.begin(), bytes.end());
        return {bytes.size(), 0};
    }
    std::int32_t launch(const platform::ChildProcessRequest&) override {
        throw platform::ProcessError(EAGAIN);
    }

  private:
    Clock& clock_;
    std::atomic<Input> input_ = Input::none;
    std::atomic<int> reads_ = 0;
    std::mutex mutex_;
    std::map<int, std::vector<std::uint8_t>> written_;
};

}  // namespace quorvane::test
