#include "items/NativeMenuMover.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/CheckCancellation.h"
#include "base/Sleep.h"
#include "base/TaskContext.h"
#include "items/NativeMenuError.h"
#include "items/SyntheticPointer.h"

namespace quorvane {
namespace {

using platform::EventFlags;
using HitTest = NativeMenuReader::HitTest;
using Case = NativeMenuError::Case;

// Items this far apart vertically are on different rows.
constexpr double rowTolerance = 10;
// The press must land on the toggle's menu bar row.
constexpr double toggleRowTolerance = 30;
// Neighbours may overlap, or leave a gap, by this much.
constexpr double edgeSlack = 2;
// Without a peer the drop lies at least this far past the anchor item.
constexpr double minimumOvershoot = 12;

// Drag moves are not offered from this version on; the position table is used instead.

[[noreturn]] void fail(Case which) {
    throw NativeMenuError(which);
}

// The loop's clock of the running task (virtual in tests).
TimePoint now() {
    return TaskContext::current()->loop().now();
}

bool onSameRow(const Rect& a, const Rect& b) {
    return std::abs(a.midY() - b.midY()) < rowTolerance;
}

// Clears the moving flag however the move ends, including when its task is destroyed.
class MovingScope {
  public:
    explicit MovingScope(NativeMenuItems& items) : items_(items) { items_.setMoving(true); }
    MovingScope(const MovingScope&) = delete;
    MovingScope& operator=(const MovingScope&) = delete;
    ~MovingScope() { items_.setMoving(false); }

  private:
    NativeMenuItems& items_;
};

}  // namespace

NativeMenuMover::NativeMenuMover(NativeMenuItems& items, platform::Platform& platform)
    : items_(items), platform_(platform) {}

Task<NativeMenuSnapshot> NativeMenuMover::move(std::string id, NativeMenuSection to,
                                               std::optional<std::string> relativeTo, PeerSide side,
                                               std::set<std::string> preserving,
                                               ClickRelease clickRelease,
                                               NativeMenuItems::AnchorsProvider anchors) {
    mainThread_.check("NativeMenuMover::move");
    Move move{std::move(id), to, std::move(relativeTo), side, std::move(anchors), {}, 0, {}};
    move.initial = checkPreconditions(move);
    const MovingScope moving(items_);
    checkCancellation();
    move.userFlags = co_await waitForIdleInput(clickRelease);
    requireDistinctPeer(move);
    move.keep = identifiersToKeep(move, std::move(preserving));
    if (auto placed = co_await alreadyPlaced(move)) {
        co_return std::move(*placed);
    }
    const Aim aim = co_await takeAim(move);
    SyntheticPointer pointer = makePointer(move.userFlags);
    const DragPath path = dragPath(move, aim);
    checkCancellation();
    co_await pointAt(pointer, path.start);
    co_await confirmAim(move, aim);
    co_await drag(pointer, path);
    co_return co_await verify(move);
}

NativeMenuAnchors NativeMenuMover::checkPreconditions(const Move& move) {
    if (platform_.systemInfo.operatingSystemVersion() >= platform::positionTableSystem) {
        fail(Case::events);
    }
    if (items_.moving()) {
        fail(Case::busy);
    }
    if (move.to != NativeMenuSection::hidden && move.to != NativeMenuSection::visible) {
        fail(Case::anchors);
    }
    if (!platform_.accessibility.isProcessTrusted()) {
        fail(Case::permission);
    }
    if (!platform_.inputEvents.preflightPostEventAccess()) {
        fail(Case::inputPermission);
    }
    const auto initial = freshAnchors(move);
    if (!initial) {
        fail(Case::anchors);
    }
    return *initial;
}

// Waits for a click that started the request, and for the buttons, to be let go; answers the
// modifier flags in force then. Fails with `busy` while the user still holds a button or key.
Task<EventFlags> NativeMenuMover::waitForIdleInput(ClickRelease clickRelease) {
    auto& input = platform_.inputEvents;
    if (clickRelease == ClickRelease::waitFirst) {
        co_await sleep(clickReleaseWait);
    }
    const TimePoint buttonsDeadline = now() + buttonReleaseLimit;
    while (input.pressedMouseButtons() != 0 && now() < buttonsDeadline) {
        co_await sleep(buttonReleasePoll);
    }
    const EventFlags userFlags = input.flagsState(platform::EventSourceState::combinedSession);
    if (input.pressedMouseButtons() != 0 || (userFlags & platform::eventFlags::modifiers) != 0) {
        fail(Case::busy);
    }
    co_return userFlags;
}

void NativeMenuMover::requireDistinctPeer(const Move& move) {
    if (move.peer == move.id) {
        fail(Case::missing);
    }
}

std::set<std::string> NativeMenuMover::identifiersToKeep(const Move& move,
                                                         std::set<std::string> preserving) {
    preserving.insert(move.id);
    if (move.peer) {
        preserving.insert(*move.peer);
    }
    return preserving;
}

// A snapshot when the item already is where it should be, so that nothing needs to move.
Task<std::optional<NativeMenuSnapshot>> NativeMenuMover::alreadyPlaced(const Move& move) {
    auto& reader = items_.reader();
    const NativeMenuItem item = co_await reader.refresh(move.id, move.initial, HitTest::require);
    requireMovable(item);
    if (move.peer) {
        const NativeMenuItem peer =
            co_await reader.refresh(*move.peer, move.initial, HitTest::require);
        if (peer.section != move.to) {
            fail(Case::missing);
        }
        if (item.section == move.to) {
            NativeMenuSnapshot snapshot = co_await items_.snapshot(move.initial, move.keep);
            if (isImmediatelyPlaced(move.id, *move.peer, move.side, move.to, snapshot)) {
                co_return snapshot;
            }
        }
    } else if (item.section == move.to) {
        co_return co_await items_.snapshot(move.initial, move.keep);
    }
    co_return std::nullopt;
}

// The item and its peer on the geometry of now, which must still be that of the first look.
Task<NativeMenuMover::Aim> NativeMenuMover::takeAim(const Move& move) {
    auto& reader = items_.reader();
    const auto anchors = freshAnchors(move);
    if (!anchors || anchors->display != move.initial.display) {
        fail(Case::anchors);
    }
    const NativeMenuItem item = co_await reader.refresh(move.id, *anchors, HitTest::require);
    // Judged before the item's section, which a toggle that left its row makes another display's.
    if (!(std::abs(anchors->toggle.midY() - item.frame.midY()) < toggleRowTolerance)) {
        fail(Case::anchors);
    }
    requireMovable(item);
    Aim aim{*anchors, item.frame, std::nullopt};
    if (move.peer) {
        const NativeMenuItem peer = co_await reader.refresh(*move.peer, *anchors, HitTest::require);
        if (peer.section != move.to || !onSameRow(peer.frame, item.frame)) {
            fail(Case::missing);
        }
        aim.peerFrame = peer.frame;
    }
    co_return aim;
}

SyntheticPointer NativeMenuMover::makePointer(EventFlags userFlags) {
    auto& input = platform_.inputEvents;
    auto source = input.createEventSource(platform::EventSourceState::privateState);
    const auto location = input.createEvent();
    if (!source || !location) {
        fail(Case::events);
    }
    input.setLocalEventsSuppressionInterval(*source, 0);
    return SyntheticPointer(input, *source, location->location, userFlags);
}

// Press at the item's centre; drop on the peer's near edge, or just past the divider or the
// toggle, but never at the display's edge.
NativeMenuMover::DragPath NativeMenuMover::dragPath(const Move& move, const Aim& aim) {
    const Point start = aim.itemFrame.center();
    double targetX = 0;
    if (aim.peerFrame) {
        targetX =
            move.side == PeerSide::before ? aim.peerFrame->minX() + 1 : aim.peerFrame->maxX() - 1;
    } else {
        const double overshoot = std::max(0.5 * aim.itemFrame.width, minimumOvershoot);
        const Rect& display = aim.anchors.display;
        targetX = move.to == NativeMenuSection::visible
                      ? std::min(aim.anchors.toggle.maxX() + overshoot,
                                 display.maxX() - displayEdgeMargin)
                      : std::max(aim.anchors.boundary.minX() - overshoot,
                                 display.minX() + displayEdgeMargin);
    }
    return {start, {targetX, start.y}};
}

Task<void> NativeMenuMover::pointAt(SyntheticPointer& pointer, Point start) {
    pointer.moveTo(start);
    co_await sleep(pointerSettle);
}

// Nothing may have shifted while the pointer travelled: press only what was aimed at.
Task<void> NativeMenuMover::confirmAim(const Move& move, const Aim& aim) {
    auto& reader = items_.reader();
    const auto anchors = freshAnchors(move);
    if (!anchors || *anchors != aim.anchors) {
        fail(Case::anchors);
    }
    const NativeMenuItem item = co_await reader.refresh(move.id, *anchors, HitTest::require);
    if (item.frame != aim.itemFrame) {
        fail(Case::unverified);
    }
    if (move.peer) {
        const NativeMenuItem peer = co_await reader.refresh(*move.peer, *anchors, HitTest::require);
        if (peer.section != move.to || peer.frame != *aim.peerFrame) {
            fail(Case::unverified);
        }
    }
}

Task<void> NativeMenuMover::drag(SyntheticPointer& pointer, const DragPath& path) {
    pointer.press(path.start);
    co_await sleep(pressHold);
    pointer.drag(path.target);
    co_await sleep(dragHold);
    pointer.drop(path.target);
    pointer.restore();
}

// Arrived only when seen in place by two checks in a row.
Task<NativeMenuSnapshot> NativeMenuMover::verify(const Move& move) {
    const TimePoint deadline = now() + (move.peer ? verifyLimitWithPeer : verifyLimit);
    bool seenBefore = false;
    while (true) {
        if (now() > deadline) {
            fail(Case::unverified);
        }
        checkCancellation();
        const auto anchors = freshAnchors(move);
        if (!anchors) {
            fail(Case::anchors);
        }
        Placement check = co_await checkPlaced(move, *anchors);
        if (check.placed && seenBefore) {
            if (check.snapshot) {
                co_return std::move(*check.snapshot);
            }
            co_return co_await items_.snapshot(*anchors, move.keep);
        }
        seenBefore = check.placed;
        co_await sleep(verifyInterval);
    }
}

Task<NativeMenuMover::Placement> NativeMenuMover::checkPlaced(const Move& move,
                                                              const NativeMenuAnchors& anchors) {
    std::optional<NativeMenuItem> current;
    try {
        current = co_await items_.reader().refresh(move.id, anchors, HitTest::skip);
    } catch (const NativeMenuError&) {
        // Not found this time: not in place yet.
    }
    Placement check;
    check.placed = current && current->section == move.to;
    if (check.placed && move.peer) {
        check.snapshot = co_await items_.snapshot(anchors, move.keep);
        check.placed =
            isImmediatelyPlaced(move.id, *move.peer, move.side, move.to, *check.snapshot);
    }
    co_return check;
}

std::optional<NativeMenuAnchors> NativeMenuMover::freshAnchors(const Move& move) {
    if (!move.anchors) {
        return std::nullopt;
    }
    auto fresh = move.anchors();
    if (!fresh || !fresh->isValid()) {
        return std::nullopt;
    }
    return fresh;
}

void NativeMenuMover::requireMovable(const NativeMenuItem& item) {
    if (!item.isMovable) {
        fail(Case::fixed);
    }
    if (item.section == NativeMenuSection::otherDisplay) {
        fail(Case::missing);
    }
}

bool NativeMenuMover::isImmediatelyPlaced(const std::string& id, const std::string& peer,
                                          PeerSide side, NativeMenuSection section,
                                          const NativeMenuSnapshot& snapshot) {
    std::vector<const NativeMenuItem*> row;
    for (const auto& item : snapshot.items) {
        if (item.section == section) {
            row.push_back(&item);
        }
    }
    std::stable_sort(row.begin(), row.end(), [](const NativeMenuItem* a, const NativeMenuItem* b) {
        return a->frame.minX() < b->frame.minX();
    });
    auto position = [&row](const std::string& wanted) -> std::optional<std::size_t> {
        for (std::size_t index = 0; index < row.size(); ++index) {
            if (row[index]->id == wanted) {
                return index;
            }
        }
        return std::nullopt;
    };
    const auto i = position(id);
    const auto j = position(peer);
    if (!i || !j) {
        return false;
    }
    if (side == PeerSide::before ? *i + 1 != *j : *i != *j + 1) {
        return false;
    }
    const Rect& left = row[std::min(*i, *j)]->frame;
    const Rect& right = row[std::max(*i, *j)]->frame;
    if (left.maxX() > right.minX() + edgeSlack) {
        return false;
    }
    const bool sameRow = onSameRow(left, right);
    if (!snapshot.incomplete) {
        return sameRow;
    }
    // An unseen item could sit in a gap between them.
    return sameRow && right.minX() - left.maxX() <= edgeSlack;
}

}  // namespace quorvane
