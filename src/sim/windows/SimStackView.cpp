/*
 * Keeps a stack's settings and its arranged subviews and hands both to StackLayout, which works
 * out sizes and frames. Measuring and arranging start from the same list of visible views. The
 * list of children owns the views, while arranged_ only points at them, so a view that leaves the
 * children must leave arranged_ as well.
 */
#include "sim/windows/SimStackView.h"

#include <algorithm>

namespace quorvane::sim {

SimStackView::SimStackView(Orientation orientation) {
    settings_.orientation = orientation;
    settings_.spacing = 8;
    // The frames StackLayout gives are therefore read with y running down from the top edge.
    setFlipped(true);
}

void SimStackView::setOrientation(Orientation orientation) {
    settings_.orientation = orientation;
    setNeedsLayout();
}

void SimStackView::setSpacing(double spacing) {
    settings_.spacing = spacing;
    setNeedsLayout();
}

void SimStackView::setAlignment(Alignment alignment) {
    settings_.alignment = alignment;
    setNeedsLayout();
}

void SimStackView::setPadding(platform::Padding padding) {
    settings_.padding = padding;
    setNeedsLayout();
}

void SimStackView::setGridColumns(GridColumns columns) {
    settings_.gridColumns = columns;
    setNeedsLayout();
}

void SimStackView::setRowSpacing(double spacing) {
    settings_.rowSpacing = spacing;
    setNeedsLayout();
}

std::vector<std::shared_ptr<platform::View>> SimStackView::arrangedSubviews() const {
    std::vector<std::shared_ptr<platform::View>> result;
    for (SimView* view : arranged_) {
        result.push_back(view->shared_from_this());
    }
    return result;
}

void SimStackView::addArrangedSubview(std::shared_ptr<platform::View> view) {
    auto simulated = of(view);
    // Attaching comes first: it throws on null before anything is listed, and it takes a view
    // already in this stack out of arranged_, so that the view moves to the end and is not listed
    // twice.
    attach(simulated);
    arranged_.push_back(simulated.get());
    setNeedsLayout();
}

void SimStackView::setArrangedSubviews(std::vector<std::shared_ptr<platform::View>> views) {
    // Goes through a copy, since each removal erases from arranged_. Subviews that were added
    // without being arranged stay.
    for (const auto& old : arrangedSubviews()) {
        old->removeFromSuperview();
    }
    for (auto& view : views) {
        addArrangedSubview(std::move(view));
    }
}

void SimStackView::subviewRemoved(SimView& view) {
    // Runs while detach() still holds the view. A subview that was not arranged matches nothing.
    std::erase(arranged_, &view);
}

std::vector<SimView*> SimStackView::shownArranged() const {
    std::vector<SimView*> shown;
    std::copy_if(arranged_.begin(), arranged_.end(), std::back_inserter(shown),
                 [](const SimView* view) { return !view->isHidden(); });
    return shown;
}

std::vector<StackChild> SimStackView::stackChildren() const {
    std::vector<StackChild> children;
    for (SimView* view : shownArranged()) {
        // The height is a function because it depends on the width StackLayout settles on. It
        // captures a bare pointer, so it must not outlive the view.
        children.push_back(
            {view->widthRange(), [view](double width) { return view->heightRange(width); }});
    }
    return children;
}

AxisRange SimStackView::naturalWidth() const {
    return StackLayout::widthRange(settings_, stackChildren());
}

AxisRange SimStackView::naturalHeight(double width) const {
    return StackLayout::heightRange(settings_, stackChildren(), width);
}

void SimStackView::layoutSubviews() {
    const auto shown = shownArranged();
    // stackChildren() filters by the same rule and in the same order, so frames[i] belongs to
    // shown[i].
    const auto frames = StackLayout::arrange(settings_, stackChildren(), frame().size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        shown[i]->setFrameFromLayout(frames[i]);
    }
    // Comes last, so the children lay out their own contents within their new frames.
    SimView::layoutSubviews();
}

}  // namespace quorvane::sim
