#pragma once

// Moves one menu bar extra of another application the way a user would: a command-drag along
// the menu bar, with every check before it, the pointer put back afterwards, and success only
// once the item has been seen in place twice. Offered before 27.0.0 only. Main thread.

#include <optional>
#include <set>
#include <string>

#include "base/Task.h"
#include "items/NativeMenuItems.h"
#include "items/NativeMenuSnapshot.h"
#include "platform/Platform.h"

namespace quorvane {

class NativeMenuMover {
  public:
    static constexpr Duration clickReleaseWait = seconds(0.18);
    static constexpr Duration buttonReleaseLimit = seconds(0.5);
    static constexpr Duration buttonReleasePoll = milliseconds(16);
    static constexpr Duration pointerSettle = seconds(0.03);
    static constexpr Duration pressHold = seconds(0.08);
    static constexpr Duration dragHold = seconds(0.08);
    static constexpr Duration verifyLimit = seconds(3);
    static constexpr Duration verifyLimitWithPeer = seconds(10);
    static constexpr Duration verifyInterval = seconds(0.11);
    // Without a peer the item is dropped at least this far inside the display's edges.
    static constexpr double displayEdgeMargin = 4;

    NativeMenuMover(NativeMenuItems& items, platform::Platform& platform);

    Task<NativeMenuSnapshot> move(std::string id, NativeMenuSection to,
                                  std::optional<std::string> relativeTo, bool beforePeer,
                                  std::set<std::string> preserving, bool waitForClickRelease,
                                  NativeMenuItems::AnchorsProvider anchors);

    // Whether the snapshot already shows `id` immediately beside `peer` on the requested side.
    static bool isImmediatelyPlaced(const std::string& id, const std::string& peer, bool beforePeer,
                                    NativeMenuSection section, const NativeMenuSnapshot& snapshot);

  private:
    NativeMenuItems& items_;
    platform::Platform& platform_;
};

}  // namespace quorvane
