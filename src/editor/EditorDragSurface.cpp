/*
 * Runs one press at a time as a small state machine: mouseDown() records the tile in item_,
 * movement or scrolling starts the timer, and reset() ends both. The running timer is what marks a
 * drag, so item_ without timer_ means a press that may still become a click. The pointer is stored
 * in window coordinates and converted at each use, because scrolling moves the content beneath a
 * pointer that stays still.
 */
#include "editor/EditorDragSurface.h"

#include <algorithm>
#include <cmath>

#include "platform/Containers.h"
#include "platform/Window.h"

namespace quorvane {

std::shared_ptr<EditorDragSurface::Surface> EditorDragSurface::Surface::make(
    platform::UserInterface& ui, RunLoop& loop) {
    // Two steps are needed: the handler must already be owned by a shared_ptr when it is
    // registered, and weak_from_this() in the timer code relies on the same ownership. The
    // constructor is private, so std::make_shared cannot reach it.
    std::shared_ptr<Surface> surface(new Surface(ui, loop));
    surface->view_->setEventHandler(surface);
    return surface;
}

EditorDragSurface::Surface::Surface(platform::UserInterface& ui, RunLoop& loop)
    : loop_(loop), view_(ui.makeView({})) {
    view_->setFlipped(true);
}

EditorDragSurface::Surface::~Surface() {
    // Only the timer goes: the editor that tears the surface down clears its own drag.
    if (timer_) {
        loop_.cancelTimer(*timer_);
    }
}

void EditorDragSurface::Surface::setActions(EditorDragSurface actions) {
    actions_ = std::move(actions);
}

std::optional<std::string> EditorDragSurface::Surface::tile(Point point) const {
    if (!actions_) {
        return std::nullopt;
    }
    // The map is ordered by identifier, so where frames overlap the smallest identifier wins.
    for (const auto& [id, frame] : actions_->tiles) {
        if (frame.contains(point)) {
            return id;
        }
    }
    return std::nullopt;
}

platform::View* EditorDragSurface::Surface::hitTest(platform::View& view, Point point,
                                                    const HitTestBase& base) {
    (void)base;
    // The point arrives in the superview's coordinates. Tiles scrolled out of the visible part
    // must not catch clicks meant for whatever is shown there.
    const Point local = view.convertPointFrom(point, view.superview());
    if (!view.visibleRect().contains(local)) {
        return nullptr;
    }
    // Off the tiles a click belongs to the views below; a press under way keeps every event.
    if (!item_ && !tile(local)) {
        return nullptr;
    }
    return &view;
}

void EditorDragSurface::Surface::mouseDown(platform::View& view,
                                           const platform::ApplicationEvent& event) {
    (void)view;
    // Ends a drag left over from an earlier press, which also sends its clear, before the new
    // press is recorded.
    reset();
    origin_ = event.locationInWindow;
    pointer_ = event.locationInWindow;
    item_ = tile(view_->convertPointFrom(origin_, nullptr));
}

void EditorDragSurface::Surface::mouseDragged(platform::View& view,
                                              const platform::ApplicationEvent& event) {
    (void)view;
    pointer_ = event.locationInWindow;
    if (!item_) {
        return;
    }
    // A move of (3, 2) is about 3.6 points and still counts as a click; (3, 3) is about 4.2 and
    // starts the drag. Once dragging, coming back near the origin does not undo it.
    const double moved = std::hypot(pointer_.x - origin_.x, pointer_.y - origin_.y);
    if (!isDragging() && moved < dragThreshold) {
        return;
    }
    startDrag();
    updatePoint();
}

void EditorDragSurface::Surface::mouseUp(platform::View& view,
                                         const platform::ApplicationEvent& event) {
    (void)view;
    const Point point = view_->convertPointFrom(event.locationInWindow, nullptr);
    // A release outside the visible part triggers neither drop nor select. The reset() at the end
    // still sends clear if a drag was running, so clear follows a drop as well as a cancellation,
    // but not a plain click.
    if (item_ && actions_ && view_->visibleRect().contains(point)) {
        // Copies: the action may replace the actions, and with them the callback running.
        const std::string id = *item_;
        if (isDragging()) {
            if (auto drop = actions_->drop) {
                drop(id, point);
            }
        } else if (tile(point) == id) {
            if (auto select = actions_->select) {
                select(id);
            }
        }
    }
    reset();
}

void EditorDragSurface::Surface::scrollWheel(platform::View& view,
                                             const platform::ApplicationEvent& event,
                                             const Base& base) {
    (void)view;
    // Scrolling while pressed picks the tile up; a flick's momentum does not.
    if (item_ && event.momentumPhase == platform::MomentumPhase::none &&
        event.scrollingDeltaY != 0) {
        startDrag();
    }
    // The content scrolls first, so updatePoint() then reports the new place under the unmoved
    // pointer. Without a drag that call does nothing.
    base();
    updatePoint();
}

void EditorDragSurface::Surface::viewWillMoveToWindow(platform::View& view,
                                                      platform::Window* newWindow) {
    (void)view;
    if (!newWindow) {
        reset();
    }
}

void EditorDragSurface::Surface::startDrag() {
    if (!timer_) {
        scheduleTick();
    }
}

// The loop's timers fire once: each tick arms the next.
void EditorDragSurface::Surface::scheduleTick() {
    // The weak pointer keeps a pending timer from prolonging the surface's life or calling into
    // one already destroyed.
    timer_ = loop_.postDelayed(tickInterval, [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->tick();
        }
    });
}

void EditorDragSurface::Surface::tick() {
    // Armed again first, so that a reset on this tick cancels the next one.
    scheduleTick();
    platform::Window* window = view_->window();
    if (!window || !window->isKeyWindow()) {
        // Switching away cancels the drag.
        reset();
        return;
    }
    // Scrolling comes before the report, so the point sent on this tick already matches the
    // shifted content.
    scrollAtEdge();
    updatePoint();
}

void EditorDragSurface::Surface::updatePoint() {
    if (!item_ || !timer_) {
        return;
    }
    const Point point = view_->convertPointFrom(pointer_, nullptr);
    if (lastPoint_ == point) {
        return;
    }
    // Stored before the callback runs, so a nested call with the same point returns early. The
    // identifier and callback are copied because the callback may replace the actions.
    lastPoint_ = point;
    const std::string id = *item_;
    if (actions_) {
        if (auto update = actions_->update) {
            update(id, point);
        }
    }
}

void EditorDragSurface::Surface::scrollAtEdge() {
    platform::ScrollView* scroll = view_->enclosingScrollView();
    if (!scroll) {
        return;
    }
    platform::ClipView& clip = scroll->contentView();
    const Rect visible = view_->convertRectFrom(clip.bounds(), &clip);
    const Point point = view_->convertPointFrom(pointer_, nullptr);
    if (!visible.contains(point)) {
        return;
    }
    // In a visible height of 400 the band is 40: a pointer 10 points below the top gives top 30
    // and a step of -9 per tick, growing towards the edge. In a height of 100 the band shrinks to
    // 25, so the two bands never meet.
    const double band = std::min(edgeBandShare * visible.height, edgeBandLimit);
    const double top = std::max(0.0, band - (point.y - visible.minY()));
    const double bottom = std::max(0.0, band - (visible.maxY() - point.y));
    double delta = (bottom - top) * scrollFactor;
    if (delta == 0) {
        return;
    }
    // The surface is flipped: down on screen is up in an unflipped clip view.
    if (!clip.isFlipped()) {
        delta = -delta;
    }
    const Rect current = clip.bounds();
    // At either end of the content the constrained origin equals the current one, and nothing is
    // scrolled.
    const Rect scrolled = clip.constrainBoundsRect(current.offsetBy(0, delta));
    if (scrolled.origin() == current.origin()) {
        return;
    }
    clip.scrollToPoint(scrolled.origin());
    scroll->reflectScrolledClipView(clip);
}

// The item and timer are gone before clear is called, so a reset triggered from inside that
// callback returns early and clear is sent once per drag. A press that never became a drag ends
// silently.
void EditorDragSurface::Surface::reset() {
    item_.reset();
    if (!timer_) {
        return;
    }
    loop_.cancelTimer(*timer_);
    timer_.reset();
    lastPoint_.reset();
    if (actions_) {
        if (auto clear = actions_->clear) {
            clear();
        }
    }
}

}  // namespace quorvane
