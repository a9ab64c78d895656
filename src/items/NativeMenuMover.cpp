#include "items/NativeMenuMover.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/CheckCancellation.h"
#include "base/Sleep.h"
#include "base/TaskContext.h"
#include "items/NativeMenuError.h"

namespace quorvane {
namespace {

using platform::Event;
using platform::EventFlags;
using platform::EventType;
using platform::InputEvents;

// Items this far apart vertically are on different rows.
constexpr double rowTolerance = 10;
// The press must land on the toggle's menu bar row.
constexpr double toggleRowTolerance = 30;
// Neighbours may overlap, or leave a gap, by this much.
constexpr double edgeSlack = 2;
// Without a peer the drop lies at least this far past the anchor item.
constexpr double minimumOvershoot = 12;

// Drag moves are not offered from this version on; the position table is used instead.
constexpr platform::OperatingSystemVersion positionTableVersion{27, 0, 0};

[[noreturn]] void fail(NativeMenuError::Case which) {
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

// The synthetic pointer of one move. Whatever way the move ends (success, failure, cancellation
// or its task being destroyed), a button it pressed is released at the start point and a pointer
// it moved is put back where the user left it.
class SyntheticPointer {
  public:
    SyntheticPointer(InputEvents& input, platform::EventSource source, Point home,
                     EventFlags userFlags)
        : input_(input), source_(source), home_(home), userFlags_(userFlags) {}
    SyntheticPointer(const SyntheticPointer&) = delete;
    SyntheticPointer& operator=(const SyntheticPointer&) = delete;
    ~SyntheticPointer() {
        try {
            if (pressedAt_) {
                release();
            }
            if (moved_) {
                restore();
            }
        } catch (...) {
            // Nothing may escape a destructor; the platform calls do not throw in practice.
        }
    }

    void moveTo(Point point) {
        post(EventType::mouseMoved, point, userFlags_);
        moved_ = true;
    }

    void press(Point point) {
        // Made before the press, so that the button can always be let go again.
        spareRelease_ = make(EventType::leftMouseUp, point, platform::eventFlags::command);
        post(EventType::leftMouseDown, point, platform::eventFlags::command);
        pressedAt_ = point;
        moved_ = true;
    }

    void drag(Point point) {
        post(EventType::leftMouseDragged, point, platform::eventFlags::command);
    }

    void drop(Point point) {
        post(EventType::leftMouseUp, point, platform::eventFlags::command);
        pressedAt_.reset();
    }

    // Puts the pointer back; fails with `events` when the closing mouse-moved cannot be made.
    void restore() {
        moved_ = false;
        input_.warpMouseCursorPosition(home_);
        post(EventType::mouseMoved, home_, userFlags_);
    }

  private:
    Event make(EventType type, Point point, EventFlags flags) {
        auto event = input_.createMouseEvent(&source_, type, point, platform::MouseButton::left);
        if (!event) {
            fail(NativeMenuError::Case::events);
        }
        InputEvents::setFlags(*event, flags);
        InputEvents::setIntegerValueField(*event, platform::EventField::mouseEventClickState, 1);
        return *event;
    }

    void post(EventType type, Point point, EventFlags flags) {
        input_.post(platform::EventTapLocation::hid, make(type, point, flags));
    }

    // A left-mouse-up with the command flag at the press point.
    void release() {
        const Point at = *std::exchange(pressedAt_, std::nullopt);
        auto event = input_.createMouseEvent(&source_, EventType::leftMouseUp, at,
                                             platform::MouseButton::left);
        if (event) {
            InputEvents::setFlags(*event, platform::eventFlags::command);
            InputEvents::setIntegerValueField(*event, platform::EventField::mouseEventClickState,
                                              1);
        } else {
            event = spareRelease_;
        }
        if (event) {
            input_.post(platform::EventTapLocation::hid, *event);
        }
    }

    InputEvents& input_;
    platform::EventSource source_;
    Point home_;
    EventFlags userFlags_;
    bool moved_ = false;
    std::optional<Point> pressedAt_;
    std::optional<Event> spareRelease_;
};

}  // namespace

NativeMenuMover::NativeMenuMover(NativeMenuItems& items, platform::Platform& platform)
    : items_(items), platform_(platform) {}

Task<NativeMenuSnapshot> NativeMenuMover::move(std::string id, NativeMenuSection to,
                                               std::optional<std::string> relativeTo,
                                               bool beforePeer, std::set<std::string> preserving,
                                               bool waitForClickRelease,
                                               NativeMenuItems::AnchorsProvider anchors) {
    using C = NativeMenuError::Case;
    auto freshAnchors = [&anchors]() -> std::optional<NativeMenuAnchors> {
        if (!anchors) {
            return std::nullopt;
        }
        auto fresh = anchors();
        if (!fresh || !fresh->isValid()) {
            return std::nullopt;
        }
        return fresh;
    };
    auto& reader = items_.reader();
    auto& input = platform_.inputEvents;

    if (platform_.systemInfo.operatingSystemVersion() >= positionTableVersion) {
        fail(C::events);
    }
    if (items_.moving()) {
        fail(C::busy);
    }
    if (to != NativeMenuSection::hidden && to != NativeMenuSection::visible) {
        fail(C::anchors);
    }
    if (!platform_.accessibility.isProcessTrusted()) {
        fail(C::permission);
    }
    if (!input.preflightPostEventAccess()) {
        fail(C::inputPermission);
    }
    const auto initial = freshAnchors();
    if (!initial) {
        fail(C::anchors);
    }

    MovingScope movingScope(items_);
    checkCancellation();
    if (waitForClickRelease) {
        co_await sleep(clickReleaseWait);
    }
    const TimePoint buttonsDeadline = now() + buttonReleaseLimit;
    while (input.pressedMouseButtons() != 0 && now() < buttonsDeadline) {
        co_await sleep(buttonReleasePoll);
    }
    const EventFlags userFlags = input.flagsState(platform::EventSourceState::combinedSession);
    if (input.pressedMouseButtons() != 0 || (userFlags & platform::eventFlags::modifiers) != 0) {
        fail(C::busy);
    }
    if (relativeTo == id) {
        fail(C::missing);
    }
    std::set<std::string> keep = std::move(preserving);
    keep.insert(id);
    if (relativeTo) {
        keep.insert(*relativeTo);
    }

    // Already in place?
    NativeMenuItem item = co_await reader.refresh(id, *initial, true);
    if (!item.isMovable) {
        fail(C::fixed);
    }
    if (item.section == NativeMenuSection::otherDisplay) {
        fail(C::missing);
    }
    if (relativeTo) {
        const NativeMenuItem peer = co_await reader.refresh(*relativeTo, *initial, true);
        if (peer.section != to) {
            fail(C::missing);
        }
        if (item.section == to) {
            NativeMenuSnapshot snapshot = co_await items_.snapshot(*initial, keep);
            if (isImmediatelyPlaced(id, *relativeTo, beforePeer, to, snapshot)) {
                co_return snapshot;
            }
        }
    } else if (item.section == to) {
        co_return co_await items_.snapshot(*initial, keep);
    }

    // Where to press and where to drop, on the geometry of now.
    const auto dragAnchors = freshAnchors();
    if (!dragAnchors || dragAnchors->display != initial->display) {
        fail(C::anchors);
    }
    item = co_await reader.refresh(id, *dragAnchors, true);
    if (!item.isMovable) {
        fail(C::fixed);
    }
    if (item.section == NativeMenuSection::otherDisplay) {
        fail(C::missing);
    }
    std::optional<Rect> peerFrame;
    if (relativeTo) {
        const NativeMenuItem peer = co_await reader.refresh(*relativeTo, *dragAnchors, true);
        if (peer.section != to || !onSameRow(peer.frame, item.frame)) {
            fail(C::missing);
        }
        peerFrame = peer.frame;
    }

    auto source = input.createEventSource(platform::EventSourceState::privateState);
    const auto location = input.createEvent();
    if (!source || !location) {
        fail(C::events);
    }
    input.setLocalEventsSuppressionInterval(*source, 0);
    SyntheticPointer pointer(input, *source, location->location, userFlags);

    const Rect itemFrame = item.frame;
    const Point start = itemFrame.center();
    if (!(std::abs(dragAnchors->toggle.midY() - start.y) < toggleRowTolerance)) {
        fail(C::anchors);
    }
    double targetX = 0;
    if (peerFrame) {
        targetX = beforePeer ? peerFrame->minX() + 1 : peerFrame->maxX() - 1;
    } else {
        const double overshoot = std::max(0.5 * itemFrame.width, minimumOvershoot);
        const Rect& display = dragAnchors->display;
        targetX = to == NativeMenuSection::visible
                      ? std::min(dragAnchors->toggle.maxX() + overshoot,
                                 display.maxX() - displayEdgeMargin)
                      : std::max(dragAnchors->boundary.minX() - overshoot,
                                 display.minX() + displayEdgeMargin);
    }
    const Point target{targetX, start.y};

    checkCancellation();
    pointer.moveTo(start);
    co_await sleep(pointerSettle);

    // Nothing may have shifted while the pointer travelled: press only what was aimed at.
    const auto pressAnchors = freshAnchors();
    if (!pressAnchors || *pressAnchors != *dragAnchors) {
        fail(C::anchors);
    }
    item = co_await reader.refresh(id, *pressAnchors, true);
    if (item.frame != itemFrame) {
        fail(C::unverified);
    }
    if (relativeTo) {
        const NativeMenuItem peer = co_await reader.refresh(*relativeTo, *pressAnchors, true);
        if (peer.section != to || peer.frame != *peerFrame) {
            fail(C::unverified);
        }
    }

    pointer.press(start);
    co_await sleep(pressHold);
    pointer.drag(target);
    co_await sleep(dragHold);
    pointer.drop(target);
    pointer.restore();

    // Arrived only when seen in place by two checks in a row.
    const TimePoint deadline = now() + (relativeTo ? verifyLimitWithPeer : verifyLimit);
    bool seenBefore = false;
    while (true) {
        if (now() > deadline) {
            fail(C::unverified);
        }
        checkCancellation();
        const auto checkAnchors = freshAnchors();
        if (!checkAnchors) {
            fail(C::anchors);
        }
        std::optional<NativeMenuItem> current;
        try {
            current = co_await reader.refresh(id, *checkAnchors, false);
        } catch (const NativeMenuError&) {
            // Not found this time: not in place yet.
        }
        bool placed = current && current->section == to;
        std::optional<NativeMenuSnapshot> snapshot;
        if (placed && relativeTo) {
            snapshot = co_await items_.snapshot(*checkAnchors, keep);
            placed = isImmediatelyPlaced(id, *relativeTo, beforePeer, to, *snapshot);
        }
        if (placed && seenBefore) {
            if (!snapshot) {
                snapshot = co_await items_.snapshot(*checkAnchors, keep);
            }
            co_return std::move(*snapshot);
        }
        seenBefore = placed;
        co_await sleep(verifyInterval);
    }
}

bool NativeMenuMover::isImmediatelyPlaced(const std::string& id, const std::string& peer,
                                          bool beforePeer, NativeMenuSection section,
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
    if (beforePeer ? *i + 1 != *j : *i != *j + 1) {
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
