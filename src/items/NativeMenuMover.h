#pragma once

// Moves one menu bar extra of another application the way a user would: a command-drag along
// the menu bar, with every check before it, the pointer put back afterwards, and success only
// once the item has been seen in place twice. Offered before 27.0.0 only. Main thread; one move
// at a time (the items' `moving` flag), a second one fails with `busy`.

#include <optional>
#include <set>
#include <string>

#include "base/Task.h"
#include "base/ThreadChecker.h"
#include "items/NativeMenuItems.h"
#include "items/NativeMenuSnapshot.h"
#include "platform/Platform.h"

namespace quorvane {

class SyntheticPointer;

class NativeMenuMover {
  public:
    using PeerSide = NativeMenuItems::PeerSide;
    using ClickRelease = NativeMenuItems::ClickRelease;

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
                                  std::optional<std::string> relativeTo, PeerSide side,
                                  std::set<std::string> preserving, ClickRelease clickRelease,
                                  NativeMenuItems::AnchorsProvider anchors);

    // Whether the snapshot already shows `id` immediately beside `peer` on the requested side.
    static bool isImmediatelyPlaced(const std::string& id, const std::string& peer, PeerSide side,
                                    NativeMenuSection section, const NativeMenuSnapshot& snapshot);

  private:
    // One move's request, and what it keeps from one step to the next.
    struct Move {
        std::string id;
        NativeMenuSection to;
        std::optional<std::string> peer;
        PeerSide side;
        NativeMenuItems::AnchorsProvider anchors;
        NativeMenuAnchors initial;           // the anchors the preconditions were checked on
        platform::EventFlags userFlags = 0;  // the modifier flags in force at the start
        std::set<std::string> keep;          // the records the readings during the move must keep
    };
    // What the drag aims at, on the geometry it was computed from.
    struct Aim {
        NativeMenuAnchors anchors;
        Rect itemFrame;
        std::optional<Rect> peerFrame;
    };
    struct DragPath {
        Point start;
        Point target;
    };
    // One check of the verification.
    struct Placement {
        bool placed = false;
        std::optional<NativeMenuSnapshot> snapshot;  // taken when a peer needed it
    };

    NativeMenuAnchors checkPreconditions(const Move& move);
    Task<platform::EventFlags> waitForIdleInput(ClickRelease clickRelease);
    static void requireDistinctPeer(const Move& move);
    static std::set<std::string> identifiersToKeep(const Move& move,
                                                   std::set<std::string> preserving);
    Task<std::optional<NativeMenuSnapshot>> alreadyPlaced(const Move& move);
    Task<Aim> takeAim(const Move& move);
    SyntheticPointer makePointer(platform::EventFlags userFlags);
    static DragPath dragPath(const Move& move, const Aim& aim);
    Task<void> pointAt(SyntheticPointer& pointer, Point start);
    Task<void> confirmAim(const Move& move, const Aim& aim);
    Task<void> drag(SyntheticPointer& pointer, const DragPath& path);
    Task<NativeMenuSnapshot> verify(const Move& move);
    Task<Placement> checkPlaced(const Move& move, const NativeMenuAnchors& anchors);

    // Fresh anchors from the caller's action, when it gives valid ones.
    static std::optional<NativeMenuAnchors> freshAnchors(const Move& move);
    static void requireMovable(const NativeMenuItem& item);

    NativeMenuItems& items_;
    platform::Platform& platform_;
    ThreadChecker mainThread_;
};

}  // namespace quorvane
