#pragma once

// Durations and instants on the monotonic clock, in nanoseconds.

#include <chrono>
#include <cmath>

namespace quorvane {

using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

constexpr Duration seconds(double value) {
    return Duration(static_cast<Duration::rep>(value * 1e9));
}

constexpr Duration milliseconds(double value) {
    return seconds(value / 1000);
}

constexpr double toSeconds(Duration duration) {
    return static_cast<double>(duration.count()) / 1e9;
}

}  // namespace quorvane
