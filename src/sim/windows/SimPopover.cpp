/*
 * Shows a content view in a borderless window beside a rectangle of an anchor view. show() records
 * the anchor, rectangle and edge, and position() derives the side, frame and arrow tip from them
 * in screen coordinates; setContentSize() and the window's layout hook run it again while the
 * popover is shown. The window is made on the first show and reused by later ones. Both close()
 * and the destructor report to the server and order the window out, but only close() tells the
 * delegate.
 */
#include "sim/windows/SimPopover.h"

#include <algorithm>
#include <stdexcept>

#include "sim/windows/SimView.h"
#include "sim/windows/SimWindow.h"
#include "sim/windows/WindowServer.h"

namespace quorvane::sim {
namespace {

using Side = SimPopover::Side;

// The side of the anchor the popover goes to, in screen terms (y grows upwards).
Side preferredSide(platform::RectEdge edge, bool flipped) {
    switch (edge) {
        case platform::RectEdge::minX:
            return Side::left;
        case platform::RectEdge::maxX:
            return Side::right;
        case platform::RectEdge::minY:
            // In a flipped view y grows downwards, so its minimum edge is the upper one on screen.
            return flipped ? Side::above : Side::below;
        case platform::RectEdge::maxY:
            return flipped ? Side::below : Side::above;
    }
    return Side::below;
}

Side opposite(Side side) {
    switch (side) {
        case Side::above:
            return Side::below;
        case Side::below:
            return Side::above;
        case Side::left:
            return Side::right;
        case Side::right:
            return Side::left;
    }
    return side;
}

// Centres the frame on the anchor along one axis and leaves room for the arrow on the other. Above
// an anchor at x 100 that is 40 wide, a popover 200 wide starts at 120 - 100 = 20.
Rect placed(Side side, const Rect& anchor, Size size) {
    constexpr double gap = SimPopover::arrowLength;
    switch (side) {
        case Side::above:
            return {anchor.midX() - size.width / 2, anchor.maxY() + gap, size.width, size.height};
        case Side::below:
            return {anchor.midX() - size.width / 2, anchor.minY() - gap - size.height, size.width,
                    size.height};
        case Side::left:
            return {anchor.minX() - gap - size.width, anchor.midY() - size.height / 2, size.width,
                    size.height};
        case Side::right:
            return {anchor.maxX() + gap, anchor.midY() - size.height / 2, size.width, size.height};
    }
    return {};
}

bool fits(const Rect& frame, const Rect& area) {
    return frame.minX() >= area.minX() && frame.maxX() <= area.maxX() &&
           frame.minY() >= area.minY() && frame.maxY() <= area.maxY();
}

// Slides the frame only along the anchor's edge, so it is not pushed over the anchor. In an area
// from 0 to 1000, a frame 200 wide at x 900 moves to 800. The outer max wins when the frame is
// larger than the area, which lines it up with the minimum edge.
Rect clampedAcross(Rect frame, Side side, const Rect& area) {
    if (side == Side::above || side == Side::below) {
        frame.x = std::max(area.minX(), std::min(frame.x, area.maxX() - frame.width));
    } else {
        frame.y = std::max(area.minY(), std::min(frame.y, area.maxY() - frame.height));
    }
    return frame;
}

// The tip is the middle of the anchor's edge, independent of the popover's frame, so it still
// points at the anchor after the frame has been slid sideways.
Point tipOn(Side side, const Rect& anchor) {
    switch (side) {
        case Side::above:
            return {anchor.midX(), anchor.maxY()};
        case Side::below:
            return {anchor.midX(), anchor.minY()};
        case Side::left:
            return {anchor.minX(), anchor.midY()};
        case Side::right:
            return {anchor.maxX(), anchor.midY()};
    }
    return {};
}

}  // namespace

SimPopover::~SimPopover() {
    if (shown_) {
        server_.popoverClosed(*this);
        if (window_) {
            window_->orderOut();
        }
    }
}

std::shared_ptr<platform::View> SimPopover::contentView() const {
    return content_;
}

void SimPopover::setContentView(std::shared_ptr<platform::View> view) {
    content_ = SimView::of(view);
    // Before the first show there is no window yet; show() then installs the stored content.
    if (window_) {
        window_->setContentView(content_);
    }
}

void SimPopover::setContentSize(std::optional<Size> size) {
    contentSize_ = size;
    if (shown_) {
        position();
    }
}

SimWindow* SimPopover::anchorWindow() const {
    auto anchor = anchor_.lock();
    return anchor ? anchor->simWindow() : nullptr;
}

void SimPopover::show(const Rect& rect, platform::View& view, platform::RectEdge edge) {
    SimView& anchor = SimView::of(view);
    if (!anchor.simWindow()) {
        throw std::invalid_argument("a popover is shown beside a view that is in a window");
    }
    if (!content_) {
        throw std::invalid_argument("a popover needs a content view before it is shown");
    }
    // The anchor is held weakly, so a popover does not keep the view it points at alive.
    anchor_ = anchor.weak_from_this();
    anchorRect_ = rect;
    edge_ = edge;
    if (!window_) {
        window_ = SimWindow::create(server_, {{},
                                              platform::windowStyle::borderless,
                                              platform::BackingStore::buffered,
                                              WindowRole::popover,
                                              false});
        window_->setReleasedWhenClosed(false);
        // The hook is stored in a window that the popover itself holds, so a strong capture would
        // form a cycle and neither would be freed. The shown_ test leaves a closed popover's
        // window where it is.
        window_->setBeforeLayout([weak = weak_from_this()] {
            if (auto popover = weak.lock(); popover && popover->shown_) {
                popover->position();
            }
        });
    }
    window_->setContentView(content_);
    // At least the floating level, and higher when the anchor's own window is higher, so that the
    // popover does not open on a level beneath it.
    window_->setLevel(std::max(anchor.simWindow()->level(), platform::windowLevel::floating));
    // The frame is set before the window is ordered front, so it does not first appear at an old
    // place.
    position();
    shown_ = true;
    window_->orderFront();
    server_.popoverShown(*this);
}

// Returns false and leaves the frame as it was when the anchor is gone or no longer in a window.
bool SimPopover::position() {
    auto anchor = anchor_.lock();
    SimWindow* parent = anchor ? anchor->simWindow() : nullptr;
    if (!parent) {
        return false;
    }
    const Rect anchorRect =
        parent->convertRectToScreen(anchor->convertRectTo(anchorRect_, nullptr));
    const auto screens = server_.screens();
    // The anchor's own rectangle stands for "no screen found". If no screen contains the anchor's
    // centre, the first screen is used; with no screens at all the area stays the anchor's
    // rectangle.
    Rect area = anchorRect;
    for (const auto& screen : screens) {
        if (screen.frame.contains(anchorRect.center())) {
            area = screen.visibleFrame;
            break;
        }
    }
    if (area == anchorRect && !screens.empty()) {
        area = screens.front().visibleFrame;
    }
    // A size set explicitly wins over the one the content asks for within the width of the screen
    // area.
    const Size size = contentSize_.value_or(content_->fittingSize(area.width));
    side_ = preferredSide(edge_, anchor->isFlipped());
    Rect frame = placed(side_, anchorRect, size);
    // The side changes only if the opposite one fits completely; when neither fits, the preferred
    // side is kept and the frame is merely slid. With an area starting at y 0, a popover 100 high
    // below an anchor at y 50 would reach under 0, so it goes above if there is room.
    if (!fits(frame, area) && fits(placed(opposite(side_), anchorRect, size), area)) {
        side_ = opposite(side_);
        frame = placed(side_, anchorRect, size);
    }
    frame = clampedAcross(frame, side_, area);
    arrowTip_ = tipOn(side_, anchorRect);
    window_->setFrame(frame, true);
    return true;
}

void SimPopover::close() {
    if (!shown_) {
        return;
    }
    // Cleared before anything is called, so a nested close() returns at once and the layout hook
    // stops repositioning.
    shown_ = false;
    // Keeps the popover alive to the end of this method if the server or the delegate lets go of
    // its last other owner. Locking the weak pointer gives null instead of throwing when no
    // shared_ptr owns the popover.
    const auto keep = weak_from_this().lock();
    server_.popoverClosed(*this);
    window_->orderOut();
    // Told last, when the window is already out, so the delegate finds the popover closed and can
    // show it again.
    if (auto observer = delegate_.lock()) {
        observer->popoverDidClose(*this);
    }
}

}  // namespace quorvane::sim
