#pragma once

// Waiting for what real processes do, from a test that otherwise runs on virtual time: the loop
// runs whatever became ready, and real time passes between looks, up to a generous bound.

#include <chrono>
#include <functional>
#include <thread>

#include "base/TaskEnvironment.h"

namespace quorvane::test {

inline constexpr std::chrono::seconds realProcessPatience{30};

// Answers whether `done` held within the bound.
inline bool waitForRealProcesses(TaskEnvironment& env, const std::function<bool()>& done,
                                 std::chrono::milliseconds limit = realProcessPatience) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        env.runUntilIdle();
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace quorvane::test
