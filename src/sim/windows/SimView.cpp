/*
 * Maintains the view tree and answers geometry, sizing and mouse questions about it. Changes to
 * the tree, frame, visibility or constraints end in setNeedsLayout(), which drops cached sizes up
 * to the root and asks the window for a pass. That pass lays the tree out and then delivers frame
 * reports, which are posted to the run loop instead of being called in place. Point conversion
 * climbs to window coordinates and descends again, and visibleRect() and the frame reports are
 * built on it. Mouse events reach a view's handler, held weakly, so each use locks it first.
 */
#include "sim/windows/SimView.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/RunLoop.h"
#include "platform/Containers.h"
#include "sim/windows/SimWindow.h"

namespace quorvane::sim {

// Rectangles that only share an edge do not meet: {0, 0, 10, 10} and {10, 0, 5, 5} give minX =
// maxX = 10, hence an empty result.
Rect intersection(const Rect& a, const Rect& b) {
    const double minX = std::max(a.minX(), b.minX());
    const double minY = std::max(a.minY(), b.minY());
    const double maxX = std::min(a.maxX(), b.maxX());
    const double maxY = std::min(a.maxY(), b.maxY());
    if (maxX <= minX || maxY <= minY) {
        return {};
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

SimView::SimView(const Rect& frame) : frame_(frame) {}

// Subviews can outlive this view when someone else holds them, so their raw pointers are cleared
// here. forgetWindow() does this without calling handlers or asking for layout, which
// moveToWindow() would do.
SimView::~SimView() {
    for (const auto& child : children_) {
        child->parent_ = nullptr;
        child->forgetWindow();
    }
}

// platform::View is a virtual base, so only dynamic_cast can go down from it to SimView.
SimView& SimView::of(platform::View& view) {
    auto* simulated = dynamic_cast<SimView*>(&view);
    if (!simulated) {
        throw std::invalid_argument("the view was not made by the simulated platform");
    }
    return *simulated;
}

const SimView& SimView::of(const platform::View& view) {
    const auto* simulated = dynamic_cast<const SimView*>(&view);
    if (!simulated) {
        throw std::invalid_argument("the view was not made by the simulated platform");
    }
    return *simulated;
}

// Null passes through as null and the caller decides: attach() rejects it, while
// SimWindow::setContentView() puts an empty view in its place.
std::shared_ptr<SimView> SimView::of(const std::shared_ptr<platform::View>& view) {
    if (!view) {
        return nullptr;
    }
    auto simulated = std::dynamic_pointer_cast<SimView>(view);
    if (!simulated) {
        throw std::invalid_argument("the view was not made by the simulated platform");
    }
    return simulated;
}

// ---------------------------------------------------------------------------------------------
// The tree

std::vector<std::shared_ptr<platform::View>> SimView::subviews() const {
    return {children_.begin(), children_.end()};
}

void SimView::addSubview(std::shared_ptr<platform::View> view) {
    attach(of(view));
}

void SimView::setSubviews(std::vector<std::shared_ptr<platform::View>> views) {
    // All views are converted before the first one is detached, so a view from another platform
    // throws while the old subviews are still in place.
    std::vector<std::shared_ptr<SimView>> incoming;
    for (const auto& view : views) {
        incoming.push_back(of(view));
    }
    // A copy is walked because detach() erases from children_.
    const auto current = children_;
    for (const auto& child : current) {
        detach(*child);
    }
    for (auto& view : incoming) {
        attach(std::move(view));
    }
}

void SimView::removeFromSuperview() {
    if (parent_) {
        // May release this view: nothing of it is touched afterwards.
        parent_->detach(*this);
    }
}

void SimView::attach(std::shared_ptr<SimView> view) {
    if (!view) {
        throw std::invalid_argument("no view to add");
    }
    // The walk starts at this view itself, so adding a view to itself is refused as well as adding
    // one of its ancestors. Such a cycle would make the loops over parent_ endless.
    for (const SimView* ancestor = this; ancestor; ancestor = ancestor->parent_) {
        if (ancestor == view.get()) {
            throw std::invalid_argument("a view cannot be added inside itself");
        }
    }
    // A view has one superview at a time. Adding a view that is already a subview moves it to the
    // end of children_, where hit testing looks first.
    view->removeFromSuperview();
    view->parent_ = this;
    children_.push_back(view);
    view->moveToWindow(window_);
    setNeedsLayout();
}

void SimView::detach(SimView& view) {
    auto found = std::find_if(children_.begin(), children_.end(),
                              [&view](const auto& child) { return child.get() == &view; });
    if (found == children_.end()) {
        return;
    }
    // Keeps the view alive until the end, since children_ may hold the last reference to it.
    const std::shared_ptr<SimView> keep = *found;
    // The handler hears of the move while the view still has its superview. It may change
    // children_ meanwhile, so the position is looked up again below instead of reusing `found`.
    keep->moveToWindow(nullptr);
    keep->parent_ = nullptr;
    children_.erase(std::find(children_.begin(), children_.end(), keep));
    subviewRemoved(*keep);
    setNeedsLayout();
}

platform::Window* SimView::window() const {
    return window_;
}

// The search begins at the superview, so a scroll view never reports itself. The cast goes
// sideways from SimView to another base of the same object, which needs dynamic_cast.
platform::ScrollView* SimView::enclosingScrollView() const {
    for (SimView* ancestor = parent_; ancestor; ancestor = ancestor->parent_) {
        if (ancestor->kind() == ViewKind::scroll) {
            return dynamic_cast<platform::ScrollView*>(ancestor);
        }
    }
    return nullptr;
}

bool SimView::isHiddenOrHasHiddenAncestor() const {
    for (const SimView* view = this; view; view = view->parent_) {
        if (view->hidden_) {
            return true;
        }
    }
    return false;
}

void SimView::moveToWindow(SimWindow* window) {
    if (window_ != window) {
        // Told before window_ changes, so window() still answers the old window during the call.
        if (auto eventHandler = handler()) {
            eventHandler->viewWillMoveToWindow(*this, window);
        }
        window_ = window;
        if (frameReport_) {
            // Forgetting the last frame makes the next pass report again, even if the frame is the
            // same in the new window.
            frameReport_->last.reset();
        }
    }
    for (const auto& child : children_) {
        child->moveToWindow(window);
    }
    setNeedsLayout();
}

void SimView::forgetWindow() {
    window_ = nullptr;
    for (const auto& child : children_) {
        child->forgetWindow();
    }
}

// ---------------------------------------------------------------------------------------------
// Geometry

void SimView::setFrame(const Rect& frame) {
    if (frame_ != frame) {
        frame_ = frame;
        setNeedsLayout();
    }
}

void SimView::setFrameFromLayout(const Rect& frame) {
    frame_ = frame;
}

// Asks for no layout: conversions, hit testing and visibleRect() read the origin afresh at each
// call.
void SimView::setBoundsOrigin(Point origin) {
    boundsOrigin_ = origin;
}

void SimView::setFlipped(bool flipped) {
    if (flipped_ != flipped) {
        flipped_ = flipped;
        setNeedsLayout();
    }
}

void SimView::setHidden(bool hidden) {
    if (hidden_ != hidden) {
        hidden_ = hidden;
        setNeedsLayout();
    }
}

void SimView::setSizeConstraints(const platform::SizeConstraints& constraints) {
    if (constraints_ != constraints) {
        constraints_ = constraints;
        setNeedsLayout();
    }
}

// Clips the bounds by each ancestor's bounds, converted into this view's coordinates. With both
// views flipped, a 50 by 100 view at the origin of a 50 by 40 clip view scrolled to y = 30 gives
// {0, 30, 50, 40}.
Rect SimView::visibleRect() const {
    if (!window_ || isHiddenOrHasHiddenAncestor()) {
        return {};
    }
    Rect visible = bounds();
    for (const SimView* ancestor = parent_; ancestor; ancestor = ancestor->parent_) {
        visible = intersection(visible, convertRectFrom(ancestor->bounds(), ancestor));
    }
    return visible;
}

// A root has no superview and counts as having an unflipped one, which matches window coordinates,
// where y grows upwards.
bool SimView::isParentFlipped() const {
    return parent_ && parent_->isFlipped();
}

// A flipped view measures y from its top edge, any other from its bottom edge; the frame's
// origin is the corner at which the superview's y starts.
Point SimView::toSuperview(Point point) const {
    const double dx = point.x - boundsOrigin_.x;
    const double dy = point.y - boundsOrigin_.y;
    // For a flipped view with frame {10, 20, 100, 50} in an unflipped superview, (0, 0) becomes
    // (10, 70), the top edge, and (0, 50) becomes (10, 20).
    const bool sameDirection = isFlipped() == isParentFlipped();
    return {frame_.x + dx, sameDirection ? frame_.y + dy : frame_.y + frame_.height - dy};
}

// The exact inverse of toSuperview(); the two must change together.
Point SimView::fromSuperview(Point point) const {
    const double dx = point.x - frame_.x;
    const bool sameDirection = isFlipped() == isParentFlipped();
    const double dy = sameDirection ? point.y - frame_.y : frame_.y + frame_.height - point.y;
    return {boundsOrigin_.x + dx, boundsOrigin_.y + dy};
}

Point SimView::toWindow(Point point) const {
    for (const SimView* view = this; view; view = view->parent_) {
        point = view->toSuperview(point);
    }
    return point;
}

// Recurses to the root first, then converts downwards one view at a time.
Point SimView::fromWindow(Point point) const {
    return fromSuperview(parent_ ? parent_->fromWindow(point) : point);
}

// A null view stands for window coordinates. Both views must belong to the same tree for the
// result to mean anything; this is not checked.
Point SimView::convertPointTo(Point point, const platform::View* view) const {
    const Point base = toWindow(point);
    return view ? of(*view).fromWindow(base) : base;
}

Point SimView::convertPointFrom(Point point, const platform::View* view) const {
    const Point base = view ? of(*view).toWindow(point) : point;
    return fromWindow(base);
}

namespace {

// Converting between views of different flippedness swaps top and bottom, so the corners arrive in
// either order: (10, 70) and (110, 20) give {10, 20, 100, 50}.
Rect spanning(Point a, Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

}  // namespace

Rect SimView::convertRectTo(const Rect& rect, const platform::View* view) const {
    return spanning(convertPointTo({rect.minX(), rect.minY()}, view),
                    convertPointTo({rect.maxX(), rect.maxY()}, view));
}

Rect SimView::convertRectFrom(const Rect& rect, const platform::View* view) const {
    return spanning(convertPointFrom({rect.minX(), rect.minY()}, view),
                    convertPointFrom({rect.maxX(), rect.maxY()}, view));
}

// ---------------------------------------------------------------------------------------------
// Sizing and layout

Size SimView::measureContent(double widthLimit) const {
    (void)widthLimit;
    return {};
}

// The content width is a fixed size unless the view compresses, in which case the minimum drops to
// 0.
AxisRange SimView::naturalWidth() const {
    const double width = measureContent(platform::unlimited).width;
    return {compressesWidth() ? 0 : width, width, width};
}

AxisRange SimView::naturalHeight(double width) const {
    const double height = measureContent(width).height;
    return {compressesHeight() ? 0 : height, height, height};
}

AxisRange SimView::widthRange() const {
    if (measuredWidth_) {
        return *measuredWidth_;
    }
    // Constraints are applied before the range is kept, which is why setSizeConstraints() has to
    // clear it through setNeedsLayout().
    const AxisRange range = constrained(naturalWidth(), constraints_.minWidth,
                                        constraints_.idealWidth, constraints_.maxWidth);
    if (keepsMeasuredSizes()) {
        measuredWidth_ = range;
    }
    return range;
}

AxisRange SimView::heightRange(double width) const {
    // A stack asks for few widths: its own, and the ones its arrangement tries.
    constexpr std::size_t widthsKept = 4;
    for (const MeasuredHeight& measured : measuredHeights_) {
        if (measured.width == width) {
            return measured.height;
        }
    }
    const AxisRange range = constrained(naturalHeight(width), constraints_.minHeight,
                                        constraints_.idealHeight, constraints_.maxHeight);
    if (keepsMeasuredSizes()) {
        // The oldest entry makes room: after widths 100, 200, 300 and 400, measuring 500 drops
        // 100.
        if (measuredHeights_.size() == widthsKept) {
            measuredHeights_.erase(measuredHeights_.begin());
        }
        measuredHeights_.push_back({width, range});
    }
    return range;
}

Size SimView::fittingSize(double widthLimit) const {
    const AxisRange width = widthRange();
    // The minimum wins over the limit. With minimum 80 and ideal 200, a limit of 120 gives 120 and
    // a limit of 50 gives 80. The height is then measured at that width, so wrapped content fits
    // it.
    const double fitted = std::max(std::min(width.ideal, widthLimit), width.min);
    return {fitted, heightRange(fitted).ideal};
}

void SimView::layoutSubviews() {
    for (const auto& child : children_) {
        child->layoutSubviews();
    }
}

void SimView::setNeedsLayout() {
    // Runs without a window too; otherwise a detached tree would keep stale sizes and bring them
    // along when it joins one.
    for (const SimView* view = this; view; view = view->parent_) {
        view->measuredWidth_.reset();
        view->measuredHeights_.clear();
    }
    if (window_) {
        window_->setNeedsLayout();
    }
}

// In a window this runs the whole window's pass, and only if one is pending. Outside a window it
// lays out every time and delivers no frame reports.
void SimView::layoutSubtreeIfNeeded() {
    if (window_) {
        window_->layoutIfNeeded();
    } else {
        layoutSubviews();
    }
}

void SimView::setFrameReport(std::weak_ptr<platform::View> space, FrameReport report) {
    if (!report) {
        frameReport_.reset();
        return;
    }
    // With no last frame, the next pass that reaches the view reports even if nothing has moved.
    frameReport_ = FrameReportEntry{std::move(space), std::move(report), std::nullopt};
    setNeedsLayout();
}

void SimView::deliverFrameReports(RunLoop& loop) {
    // Skips the whole subtree and leaves the last frames alone, so a view shown again at the same
    // frame is not reported again.
    if (hidden_) {
        return;
    }
    if (frameReport_) {
        if (auto space = frameReport_->space.lock()) {
            const Rect frame = convertRectTo(bounds(), space.get());
            if (frameReport_->last != frame) {
                frameReport_->last = frame;
                // The task holds its own copy of the callback and frame, so it stays valid if the
                // view is destroyed or its report replaced before it runs.
                loop.post([report = frameReport_->report, frame] { report(frame); });
            }
        }
    }
    for (const auto& child : children_) {
        child->deliverFrameReports(loop);
    }
}

// ---------------------------------------------------------------------------------------------
// Hit testing and mouse events

SimView* SimView::hitTest(Point point) {
    if (hidden_ || !allowsHitTesting_) {
        return nullptr;
    }
    // The handler can replace the answer or call back into the standard test. Null from it lets
    // the click pass this view and its whole subtree.
    if (auto eventHandler = handler()) {
        platform::View* hit = eventHandler->hitTest(
            *this, point, [this](Point at) -> platform::View* { return standardHitTest(at); });
        return hit ? &of(*hit) : nullptr;
    }
    return standardHitTest(point);
}

SimView* SimView::standardHitTest(Point point) {
    const Point local = fromSuperview(point);
    // Subviews are only tried inside these bounds, so a part that sticks out takes no clicks.
    if (!bounds().contains(local)) {
        return nullptr;
    }
    // Later subviews lie in front, hence the reverse order. hitTest() expects the superview's
    // coordinates, which for a child are `local`.
    for (auto child = children_.rbegin(); child != children_.rend(); ++child) {
        if (SimView* hit = (*child)->hitTest(local)) {
            return hit;
        }
    }
    return this;
}

// Without a live handler the answer is false, and SimWindow::targetFor() goes on to the superview.
bool SimView::handlesMouse() const {
    return handler() != nullptr;
}

void SimView::mouseDown(const platform::ApplicationEvent& event) {
    if (auto eventHandler = handler()) {
        eventHandler->mouseDown(*this, event);
    }
}

void SimView::mouseDragged(const platform::ApplicationEvent& event) {
    if (auto eventHandler = handler()) {
        eventHandler->mouseDragged(*this, event);
    }
}

void SimView::mouseUp(const platform::ApplicationEvent& event) {
    if (auto eventHandler = handler()) {
        eventHandler->mouseUp(*this, event);
    }
}

void SimView::scrollWheel(const platform::ApplicationEvent& event) {
    // Only the nearest scroll view, starting with this view itself, gets the event. The closure
    // refers to the event and must not be kept after the handler returns.
    const auto base = [this, &event] {
        for (SimView* view = this; view; view = view->parent_) {
            if (view->kind() == ViewKind::scroll) {
                view->scrollBy(event);
                return;
            }
        }
    };
    if (auto eventHandler = handler()) {
        eventHandler->scrollWheel(*this, event, base);
    } else {
        base();
    }
}

// Reached only through scrollWheel(), for views whose kind() is scroll.
void SimView::scrollBy(const platform::ApplicationEvent& event) {
    (void)event;
}

}  // namespace quorvane::sim
