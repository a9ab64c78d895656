// The program's simulated-application mode, which the simulated desktop runs applications' real
// processes in.

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <thread>

#include "support/Spawned.h"

namespace quorvane {
namespace {

using test::Spawned;

// Whether the process ignores SIGTERM, from the kernel's view of it.
std::optional<bool> ignoresTermination(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("SigIgn:")) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (SIGTERM - 1)) & 1;
        }
    }
    return std::nullopt;
}

// Waits until the process ignores SIGTERM as wanted: it has set up its mode.
bool settlesOn(pid_t pid, bool ignores) {
    const auto deadline = std::chrono::steady_clock::now() + test::processPatience;
    while (ignoresTermination(pid) != ignores) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(SimulatedApplicationProcessTest, ItLivesUntilAskedToQuitUnlessItRefuses) {
    struct Case {
        std::vector<std::string> arguments;
        bool ignores;
        int endedBy;
    };
    const Case cases[] = {
        {{QUORVANE_BINARY, "--simulated-application", "Settings"}, false, 128 + SIGTERM},
        {{QUORVANE_BINARY, "--simulated-application", "Stubborn", "--ignores-termination"},
         true,
         128 + SIGKILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[2]);
        // Started ignoring SIGTERM, as a process may inherit: its mode decides.
        struct sigaction ignore {};
        struct sigaction previous {};
        ignore.sa_handler = c.ignores ? SIG_DFL : SIG_IGN;
        sigaction(SIGTERM, &ignore, &previous);
        Spawned process(c.arguments, Spawned::Input::nullDevice);
        sigaction(SIGTERM, &previous, nullptr);
        ASSERT_TRUE(settlesOn(process.pid(), c.ignores));
        process.kill(SIGTERM);
        if (c.ignores) {
            // It stays; only a kill ends it.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_TRUE(test::isRunningChild(process.pid()));
            process.kill(SIGKILL);
        }
        EXPECT_EQ(process.wait(), c.endedBy);
    }
}

TEST(SimulatedApplicationProcessTest, ArgumentsItDoesNotTakeEndItAtOnce) {
    const std::vector<std::vector<std::string>> cases = {
        {QUORVANE_BINARY, "--simulated-application"},
        {QUORVANE_BINARY, "--simulated-application", "X", "--refuse"},
        {QUORVANE_BINARY, "--simulated-application", "X", "--ignores-termination", "more"},
    };
    for (const auto& arguments : cases) {
        Spawned process(arguments, Spawned::Input::nullDevice);
        EXPECT_EQ(process.wait(), 64) << arguments.size();
    }
}

}  // namespace
}  // namespace quorvane
