#pragma once

// Durations and instants on the monotonic clock, in nanoseconds.

#include <chrono>

namespace quorvane {

using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

// Values beyond what nanoseconds hold are held at the ends of the range, so that "never" stays
// never instead of wrapping round to "at once"; NaN is no time at all.
constexpr Duration seconds(double value) {
    constexpr double limit = 0x1p63;  // 2^63 nanoseconds, just beyond Duration::max()
    const double scaled = value * 1e9;
    if (scaled != scaled) {
        return Duration::zero();
    }
    if (scaled >= limit) {
        return Duration::max();
    }
    if (scaled <= -limit) {
        return Duration::min();
    }
    return Duration(static_cast<Duration::rep>(scaled));
}

constexpr Duration milliseconds(double value) {
    return seconds(value / 1000);
}

constexpr double toSeconds(Duration duration) {
    return static_cast<double>(duration.count()) / 1e9;
}

// `from + duration`, held at the ends of the clock's range instead of wrapping round.
constexpr TimePoint saturatingAdd(TimePoint from, Duration duration) {
    if (duration > Duration::zero() && from > TimePoint::max() - duration) {
        return TimePoint::max();
    }
    if (duration < Duration::zero() && from < TimePoint::min() - duration) {
        return TimePoint::min();
    }
    return from + duration;
}

}  // namespace quorvane
