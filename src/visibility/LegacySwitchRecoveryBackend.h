#pragma once

// What the legacy switch recovery needs of a backend that drives the "Allow in the Menu Bar"
// switches: made readable, listed by label, read and set with confirmation, and closed. One
// backend serves one recovery run. Loop thread.

#include <set>
#include <string>

#include "base/Task.h"

namespace quorvane {

class LegacySwitchRecoveryBackend {
  public:
    virtual ~LegacySwitchRecoveryBackend() = default;

    // Makes the switches readable; fails when that is impossible.
    virtual Task<void> prepare() = 0;
    // The labels of switches that can be addressed unambiguously now; empty when not prepared.
    virtual std::set<std::string> availableLabels() = 0;
    // Labels that occur on more than one switch.
    virtual const std::set<std::string>& ambiguousLabels() const = 0;
    // The current state of the switch with that label; throws.
    virtual bool isAllowed(const std::string& label) = 0;
    // Sets that switch and confirms its new state.
    virtual Task<void> setAllowed(bool allowed, std::string label) = 0;
    // Releases everything the backend holds.
    virtual void close() = 0;
};

}  // namespace quorvane
