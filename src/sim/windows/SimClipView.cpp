/*
 * Derives the scrollable area from the first child's frame and holds scroll positions within it.
 * scrollToPoint() takes any origin as given, so a caller that wants it kept inside the document
 * passes it through constrainBoundsRect() first or calls constrainScrollPosition() afterwards.
 */
#include "sim/windows/SimClipView.h"

#include <algorithm>

namespace quorvane::sim {

SimView* SimClipView::document() const {
    return children().empty() ? nullptr : children().front().get();
}

bool SimClipView::isFlipped() const {
    const SimView* documentView = document();
    return documentView && documentView->isFlipped();
}

Rect SimClipView::documentRect() const {
    const SimView* documentView = document();
    return documentView ? documentView->frame() : Rect{};
}

Rect SimClipView::constrainBoundsRect(const Rect& proposed) const {
    const Rect documentArea = documentRect();
    // The inner max keeps the upper limit from dropping below the lower one, which std::clamp
    // forbids. A document 100 wide at x 0 in bounds 300 wide gives the range 0 to 0, so it stays
    // at its minimum edge.
    const double x =
        std::clamp(proposed.x, documentArea.minX(),
                   std::max(documentArea.minX(), documentArea.maxX() - proposed.width));
    const double y =
        std::clamp(proposed.y, documentArea.minY(),
                   std::max(documentArea.minY(), documentArea.maxY() - proposed.height));
    return {x, y, proposed.width, proposed.height};
}

void SimClipView::scrollToPoint(Point origin) {
    setBoundsOrigin(origin);
    // Reports relative to spaces outside the document change with the scroll position.
    setNeedsLayout();
}

void SimClipView::constrainScrollPosition() {
    setBoundsOrigin(constrainBoundsRect(bounds()).origin());
}

}  // namespace quorvane::sim
