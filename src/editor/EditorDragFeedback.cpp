/*
 * Keeps an optional line and an optional label rectangle, and rebuilds the layer's whole shape
 * list from them whenever show() or hide() changes something. The title is measured with a label
 * that is never displayed, and the result is cached so that pointer moves cost only arithmetic.
 */
#include "editor/EditorDragFeedback.h"

namespace quorvane {

using platform::Color;

namespace {

// The regular material, as a light appearance shows it.
const Color regularMaterial{0.97, 0.97, 0.97, 0.94};

// Used both for measuring and for drawing the title; if the two differed, the capsule would no
// longer fit its text.
const platform::Font titleFont =
    platform::Font::system(platform::Font::callout().size, platform::Font::Weight::medium);

}  // namespace

EditorDragFeedback::EditorDragFeedback(const EditorViewKit& kit)
    : layer_(kit.ui().makeDrawnLayer()),
      measure_(kit.label({}, titleFont, Color::labelColor(), EditorViewKit::Lines::one)) {
    layer_->setFlipped(true);
    // Fills whatever room it is given and asks for none, so it never makes the content larger.
    layer_->setSizeConstraints({.minWidth = 0,
                                .idealWidth = 0,
                                .maxWidth = platform::unlimited,
                                .minHeight = 0,
                                .idealHeight = 0,
                                .maxHeight = platform::unlimited});
    layer_->setAllowsHitTesting(false);
    layer_->setAccessibilityElement(false);
}

void EditorDragFeedback::show(const std::string& title, Point point,
                              const std::optional<Rect>& line) {
    // Measures again only for a new title or after hide(), which drops the label but leaves the
    // old title in place.
    if (title != title_ || !label_) {
        title_ = title;
        measure_->setText(title);
        titleSize_ = measure_->fittingSize();
    }
    line_ = line;
    // With the pointer at (100, 50) and a title of 60 by 16, the capsule starts at (108, 56) and
    // measures 80 by 26, and the text starts at (118, 61).
    label_ = Rect(point.x + labelOffset.x, point.y + labelOffset.y,
                  titleSize_.width + 2 * labelPadding.width,
                  titleSize_.height + 2 * labelPadding.height);
    draw();
}

void EditorDragFeedback::hide() {
    // Does nothing when already hidden, so repeated calls do not replace the shapes.
    if (line_ || label_) {
        line_.reset();
        label_.reset();
        draw();
    }
}

// The line goes in before the label, so the label is painted over it where they overlap. With
// neither set, the empty list wipes the layer.
void EditorDragFeedback::draw() {
    std::vector<platform::Shape> shapes;
    if (line_) {
        shapes.push_back(platform::RoundedRectShape{
            .rect = *line_, .cornerRadius = lineCornerRadius, .fill = Color::accent()});
    }
    if (label_) {
        // A capsule: round ends of half its height.
        shapes.push_back(platform::RoundedRectShape{.rect = *label_,
                                                    .cornerRadius = label_->height / 2,
                                                    .fill = regularMaterial,
                                                    .strokeColor = Color::separator()});
        shapes.push_back(platform::TextShape{
            .text = title_,
            .at = {label_->x + labelPadding.width, label_->y + labelPadding.height},
            .font = titleFont,
            .color = Color::labelColor()});
    }
    layer_->setShapes(std::move(shapes));
}

}  // namespace quorvane
