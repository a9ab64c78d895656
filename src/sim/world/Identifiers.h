#pragma once

// The identifiers the simulated system hands out: one sequence for elements, status items and
// views, one for ordering (launches, windows, status items), and window numbers. Guarded by the
// world's lock.

#include <cstdint>

namespace quorvane::sim {

class Identifiers {
  public:
    std::uint64_t next() { return next_++; }
    std::uint64_t nextSequence() { return sequence_++; }
    std::uint32_t nextWindowNumber() { return windowNumber_++; }

  private:
    // The ones below are left for fixed elements, such as the system-wide element.
    std::uint64_t next_ = 100;
    std::uint64_t sequence_ = 0;
    std::uint32_t windowNumber_ = 1;
};

}  // namespace quorvane::sim
