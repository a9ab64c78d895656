#pragma once

// Faults tests inject into the system services of the world (the file services have their own,
// SimFaults). Guarded by the world's lock.

namespace quorvane::sim {

struct InjectedFaults {
    // Accessibility hit tests that fail with `failure` before the next one answers.
    int failingHitTests = 0;
    bool tapCreationFails = false;
    bool eventCreationFails = false;
};

}  // namespace quorvane::sim
