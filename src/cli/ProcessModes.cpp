/*
 * Decides from the arguments whether this process was started as a helper, runs that mode to its
 * end and gives its exit status. The modes are tried in turn, and an empty result tells the caller
 * to go on as a program the user started.
 */
#include "cli/ProcessModes.h"

#include <algorithm>
#include <iostream>
#include <string_view>
#include <vector>

#include "base/Clock.h"
#include "base/RunLoop.h"
#include "base/WorkerPool.h"
#include "cli/ApplicationSession.h"
#include "cli/SessionArguments.h"
#include "sim/apps/PosixProcesses.h"
#include "sim/apps/SharedWorkspace.h"
#include "sim/apps/SimulatedProcess.h"
#include "visibility/SettingsLifetime.h"
#include "visibility/WatcherArguments.h"

namespace quorvane::cli {
namespace {

// The watcher sees the simulated desktop from outside, through the state files of the
// applications it runs as real processes, and the machine's processes as they are.
int runWatcher(std::span<const std::string_view> arguments) {
    RealClock clock;
    RunLoop loop(clock);
    sim::PosixProcesses processes;
    sim::SharedWorkspace workspace(loop);
    SerialQueue queue(loop, "watcher");
    const auto outcome =
        SettingsLifetime::runWatcherIfRequested(arguments, {loop, queue, workspace, processes});
    // Null both when there is no outcome and when the outcome is something other than a refusal;
    // either way the status is 0.
    if (const auto* refusal = outcome ? std::get_if<WatcherRefusal>(&*outcome) : nullptr) {
        std::cerr << "quorvane: " << describe(*refusal) << "\n";
        return quorvane::exitStatus(*refusal);
    }
    return 0;
}

}  // namespace

std::optional<int> runProcessMode(int argc, char** argv) {
    // The views point into argv, which lasts as long as the process.
    const std::vector<std::string_view> arguments(argv, argv + argc);
    // The watcher's check takes the arguments with the program's path; the two below take them
    // without it.
    if (WatcherArguments::isRequested(arguments)) {
        return runWatcher(arguments);
    }
    // With an argc of 0 the minimum keeps the start at the end, giving an empty span.
    const std::span<const std::string_view> afterPath(arguments.begin() + std::min(argc, 1),
                                                      arguments.end());
    if (sim::SimulatedProcess::isRequested(afterPath)) {
        return sim::SimulatedProcess::run(afterPath);
    }
    if (SessionArguments::isRequested(afterPath)) {
        return ApplicationSession::run(afterPath);
    }
    return std::nullopt;
}

}  // namespace quorvane::cli
