/*
 * Shows a document through a clip view and scrolls by moving the clip view's bounds. Layout sizes
 * the clip view first, then a stack document, and then constrains the scroll position, so that it
 * is held against the new sizes. Changing the document and scrolling take the same route: bounds
 * are constrained and the clip view scrolls to their origin.
 */
#include "sim/windows/SimScrollView.h"

#include <algorithm>

namespace quorvane::sim {

SimScrollView::SimScrollView(const Rect& frame)
    : SimView(frame), clip_(std::make_shared<SimClipView>()) {
    clip_->setFrameFromLayout(Rect({0, 0}, frame.size()));
    attach(clip_);
}

std::shared_ptr<platform::View> SimScrollView::documentView() const {
    SimView* document = clip_->document();
    return document ? document->shared_from_this() : nullptr;
}

void SimScrollView::setDocumentView(std::shared_ptr<platform::View> view) {
    if (view) {
        clip_->setSubviews({std::move(view)});
    } else {
        clip_->setSubviews({});
    }
    // The position left from the old document may not suit the new one, so it is constrained
    // before anything reads it.
    clip_->scrollToPoint(clip_->constrainBoundsRect(clip_->bounds()).origin());
}

Rect SimScrollView::documentVisibleRect() const {
    SimView* document = clip_->document();
    // The clip view's bounds are in its own coordinates, so they are converted to the document's;
    // with no document they are answered unconverted.
    return document ? clip_->convertRectTo(clip_->bounds(), document) : clip_->bounds();
}

void SimScrollView::setHasVerticalScroller(bool has) {
    vertical_ = has;
    setNeedsLayout();
}

void SimScrollView::setHasHorizontalScroller(bool has) {
    horizontal_ = has;
    setNeedsLayout();
}

void SimScrollView::setAutohidesScrollers(bool autohides) {
    autohides_ = autohides;
    setNeedsLayout();
}

void SimScrollView::setScrollerStyle(ScrollerStyle style) {
    style_ = style;
    setNeedsLayout();
}

bool SimScrollView::showsVerticalScroller() const {
    // Without autohiding, the scroller shows even when the document fits.
    return vertical_ && (!autohides_ || clip_->documentRect().height > clip_->frame().height);
}

bool SimScrollView::showsHorizontalScroller() const {
    return horizontal_ && (!autohides_ || clip_->documentRect().width > clip_->frame().width);
}

SimView* SimScrollView::arrangedDocument() const {
    SimView* document = clip_->document();
    return document && document->kind() == ViewKind::stack ? document : nullptr;
}

void SimScrollView::layoutSubviews() {
    Size clipSize = frame().size();
    // Only legacy scrollers take room from the content. A 200 by 100 view showing a vertical one
    // leaves 185 by 100 for the clip view.
    if (style_ == ScrollerStyle::legacy) {
        clipSize.width -= showsVerticalScroller() ? legacyScrollerWidth : 0;
        clipSize.height -= showsHorizontalScroller() ? legacyScrollerWidth : 0;
    }
    // The floor of 0 keeps a view narrower than a scroller from giving its clip view a negative
    // size.
    clip_->setFrameFromLayout(
        Rect({0, 0}, {std::max(0.0, clipSize.width), std::max(0.0, clipSize.height)}));
    if (SimView* document = arrangedDocument()) {
        const double width = clip_->frame().width;
        // The clip view must have its new width by now, because the stack's height is worked out
        // from it.
        document->setFrameFromLayout(Rect(0, 0, width, document->heightRange(width).ideal));
    }
    clip_->constrainScrollPosition();
    SimView::layoutSubviews();
}

AxisRange SimScrollView::naturalWidth() const {
    if (SimView* document = arrangedDocument()) {
        const AxisRange width = document->widthRange();
        // The minimum is 0 since scrolling reaches what does not fit. The maximum is raised to at
        // least the ideal to keep the range in order.
        return {0, width.ideal, std::max(width.ideal, width.max)};
    }
    const double width = clip_->documentRect().width;
    return {0, width, width};
}

AxisRange SimScrollView::naturalHeight(double width) const {
    if (SimView* document = arrangedDocument()) {
        const AxisRange height = document->heightRange(width);
        return {0, height.ideal, std::max(height.ideal, height.max)};
    }
    const double height = clip_->documentRect().height;
    return {0, height, height};
}

void SimScrollView::scrollBy(const platform::ApplicationEvent& event) {
    // A positive delta moves the content down, towards the document's top.
    Rect proposed = clip_->bounds();
    proposed.x -= event.scrollingDeltaX;
    // In a flipped clip view y grows downwards, so moving towards the top lowers it; otherwise it
    // raises it. From y 30 a delta of 10 proposes 20 when flipped and 40 when not.
    proposed.y += clip_->isFlipped() ? -event.scrollingDeltaY : event.scrollingDeltaY;
    clip_->scrollToPoint(clip_->constrainBoundsRect(proposed).origin());
}

}  // namespace quorvane::sim
