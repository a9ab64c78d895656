#include "editor/EditorDragFeedback.h"

namespace quorvane {

using platform::Color;
using platform::StackView;

namespace {

// The regular material, as a light appearance shows it.
const Color regularMaterial{0.97, 0.97, 0.97, 0.94};

// Fills whatever room it is given and asks for none, so the feedback never makes the content
// larger.
constexpr platform::SizeConstraints filling{.minWidth = 0,
                                            .idealWidth = 0,
                                            .maxWidth = platform::unlimited,
                                            .minHeight = 0,
                                            .idealHeight = 0,
                                            .maxHeight = platform::unlimited};

}  // namespace

EditorDragFeedback::EditorDragFeedback(const EditorViewKit& kit)
    : view_(kit.stack(StackView::Orientation::overlay, StackView::Alignment::leading, 0)),
      lineLayer_(kit.ui().makeDrawnLayer()),
      holder_(kit.stack(StackView::Orientation::vertical, StackView::Alignment::leading, 0)),
      capsule_(kit.stack(StackView::Orientation::horizontal, StackView::Alignment::center, 0,
                         labelPadding)),
      title_(kit.label(
          {},
          platform::Font::system(platform::Font::callout().size, platform::Font::Weight::medium),
          Color::labelColor(), EditorViewKit::Lines::one)) {
    view_->setSizeConstraints(filling);
    view_->setAllowsHitTesting(false);
    view_->setAccessibilityElement(false);
    view_->setHidden(true);

    lineLayer_->setFlipped(true);
    lineLayer_->setSizeConstraints(filling);

    title_->setAccessibilityElement(false);
    capsule_->setLayerStyle({.backgroundColor = regularMaterial,
                             .cornerRadius = capsuleRadius,
                             .borderColor = Color::separator(),
                             .borderWidth = 1});
    capsule_->addArrangedSubview(title_);
    holder_->addArrangedSubview(capsule_);

    view_->addArrangedSubview(lineLayer_);
    view_->addArrangedSubview(holder_);
}

void EditorDragFeedback::show(const std::string& title, Point point,
                              const std::optional<Rect>& line) {
    std::vector<platform::Shape> shapes;
    if (line) {
        shapes.push_back(platform::RoundedRectShape{
            .rect = *line, .cornerRadius = lineCornerRadius, .fill = Color::accent()});
    }
    lineLayer_->setShapes(std::move(shapes));
    if (title_->text() != title) {
        title_->setText(title);
    }
    const platform::Padding offset{.top = point.y + labelOffset.y, .left = point.x + labelOffset.x};
    if (holder_->padding() != offset) {
        holder_->setPadding(offset);
    }
    view_->setHidden(false);
}

void EditorDragFeedback::hide() {
    view_->setHidden(true);
    lineLayer_->setShapes({});
}

}  // namespace quorvane
