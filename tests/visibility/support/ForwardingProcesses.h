/*
 * Passes process calls on to another Processes object and, on the way, can make some of them fail,
 * swap what is launched or record them. The switches are public fields read at the moment of the
 * call, so a test sets them before the step they should affect. With none set, the inner object's
 * answers come back unchanged.
 */
#pragma once

// The machine's process services with faults a test chooses: descriptors that refuse the
// no-broken-pipe or close-on-exec flag, a launch that fails or runs another program, a ready
// wait that times out. It counts launches and what is written to each descriptor.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Processes.h"

namespace quorvane::test {

class ForwardingProcesses : public platform::Processes {
  public:
    explicit ForwardingProcesses(platform::Processes& inner) : inner_(inner) {}

    bool noSigPipeFails = false;
    bool closeOnExecFails = false;
    std::optional<int> launchError;
    // The program (and its arguments) to run in place of the one asked.
    std::optional<std::string> launchInstead;
    // Independent of launchInstead: either may be set alone, and the other part then comes from
    // the request.
    std::optional<std::vector<std::string>> argumentsInstead;
    bool readyTimesOut = false;

    int launches() const { return launches_; }
    std::int32_t lastLaunched() const { return lastLaunched_; }
    const platform::ChildProcessRequest& lastRequest() const { return lastRequest_; }
    int writes() {
        std::lock_guard lock(mutex_);
        int total = 0;
        for (const auto& [descriptor, count] : writes_) {
            total += count;
        }
        return total;
    }
    // Counts two for each makePipe and takes off one for each closeDescriptor, so after one pipe
    // with one end closed it is 1, and 0 once both are.
    int openDescriptors() const { return open_; }

    std::int32_t processIdentifier() override { return inner_.processIdentifier(); }
    std::int32_t parentProcessIdentifier() override { return inner_.parentProcessIdentifier(); }
    bool isPipe(int descriptor) override { return inner_.isPipe(descriptor); }
    platform::PipeDescriptors makePipe() override {
        const auto pipe = inner_.makePipe();
        open_ += 2;
        return pipe;
    }
    bool setNoSigPipe(int descriptor) override {
        // With the fault on, && stops before the inner call, so the descriptor is left as it was.
        return !noSigPipeFails && inner_.setNoSigPipe(descriptor);
    }
    bool setCloseOnExec(int descriptor) override {
        return !closeOnExecFails && inner_.setCloseOnExec(descriptor);
    }
    void closeDescriptor(int descriptor) override {
        --open_;
        inner_.closeDescriptor(descriptor);
    }
    platform::WaitOutcome waitReadable(int descriptor, Duration timeout) override {
        if (readyTimesOut) {
            return platform::WaitOutcome::timedOut;
        }
        return inner_.waitReadable(descriptor, timeout);
    }
    platform::IoResult read(int descriptor, std::span<std::uint8_t> buffer) override {
        return inner_.read(descriptor, buffer);
    }
    platform::IoResult write(int descriptor, std::span<const std::uint8_t> bytes) override {
        {
            // Counts the attempt before its result is known, and gives up the lock before the
            // inner write, so that a write that blocks does not hold up writes().
            std::lock_guard lock(mutex_);
            ++writes_[descriptor];
        }
        return inner_.write(descriptor, bytes);
    }
    std::int32_t launch(const platform::ChildProcessRequest& request) override {
        ++launches_;
        // Keeps the request as asked, before any replacement. As this precedes the throw, a failed
        // launch is counted and recorded too, while lastLaunched_ keeps its earlier value.
        lastRequest_ = request;
        if (launchError) {
            throw platform::ProcessError(*launchError);
        }
        platform::ChildProcessRequest changed = request;
        if (launchInstead) {
            changed.executable = *launchInstead;
        }
        if (argumentsInstead) {
            changed.arguments = *argumentsInstead;
        }
        lastLaunched_ = inner_.launch(changed);
        return lastLaunched_;
    }

  private:
    platform::Processes& inner_;
    int launches_ = 0;
    std::int32_t lastLaunched_ = 0;
    platform::ChildProcessRequest lastRequest_;
    int open_ = 0;
    std::mutex mutex_;
    std::map<int, int> writes_;
};

}  // namespace quorvane::test
