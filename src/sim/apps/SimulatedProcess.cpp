#include "sim/apps/SimulatedProcess.h"

#include <signal.h>
#include <time.h>

#include <cerrno>

#include "sim/apps/ChildProcesses.h"

namespace quorvane::sim {

bool SimulatedProcess::isRequested(std::span<const std::string_view> arguments) {
    return !arguments.empty() && arguments.front() == ChildProcesses::modeArgument;
}

int SimulatedProcess::run(std::span<const std::string_view> arguments) {
    // The mode, the application's name, and optionally that it ignores termination requests.
    const bool named = arguments.size() >= 2;
    const bool ignores =
        arguments.size() == 3 && arguments[2] == ChildProcesses::ignoresTermination;
    if (!isRequested(arguments) || !named || (arguments.size() == 3 && !ignores) ||
        arguments.size() > 3) {
        return 64;
    }
    // Whatever the starting process left blocked or ignored, a request to quit reaches it.
    struct sigaction action {};
    action.sa_handler = ignores ? SIG_IGN : SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigset_t termination;
    sigemptyset(&termination);
    sigaddset(&termination, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &termination, nullptr);
    const auto life = std::chrono::duration_cast<std::chrono::seconds>(longestLife);
    timespec left{static_cast<time_t>(life.count()), 0};
    while (::nanosleep(&left, &left) < 0 && errno == EINTR) {
    }
    return 0;
}

}  // namespace quorvane::sim
