/*
 * Builds the box once as a row of icon, column and flexible space; afterwards only the text
 * changes, through setText(). The controls are shared with the caller, who can hide or show them
 * later without going through the callout.
 */
#include "editor/EditorCallout.h"

namespace quorvane {

using platform::StackView;

EditorCallout::EditorCallout(const EditorViewKit& kit, std::string symbol, std::string text,
                             std::vector<std::shared_ptr<platform::View>> controls)
    : view_(kit.stack(StackView::Orientation::horizontal, StackView::Alignment::leading, spacing,
                      platform::Padding::all(padding))),
      text_(kit.label(std::move(text))) {
    view_->setSizeConstraints(platform::SizeConstraints::fullWidth());
    view_->setLayerStyle(
        {.backgroundColor = platform::Color::quaternaryLabel().withOpacity(backgroundOpacity),
         .cornerRadius = cornerRadius});

    // The symbol at the title-2 size.
    const double side = platform::Font::title2().size * 1.2;
    // The image scales up or down to fill a fixed square, so symbols of different proportions take
    // the same room: a font size of 20 gives a side of 24.
    auto icon = kit.ui().makeImageView(EditorViewKit::symbol(std::move(symbol)));
    icon->setImageScaling(platform::ImageScaling::proportionallyUpOrDown);
    icon->setContentTintColor(platform::Color::accent());
    icon->setSizeConstraints(platform::SizeConstraints::fixed(side, side));

    auto column =
        kit.stack(StackView::Orientation::vertical, StackView::Alignment::leading, spacing);
    column->addArrangedSubview(text_);
    for (auto& control : controls) {
        column->addArrangedSubview(std::move(control));
    }

    view_->addArrangedSubview(icon);
    view_->addArrangedSubview(column);
    // Takes up the spare width, so the icon and the column stay together at the start of the row.
    view_->addArrangedSubview(kit.flexibleSpace(EditorViewKit::Axis::horizontal));
}

void EditorCallout::setText(std::string text) {
    if (text_->text() != text) {
        text_->setText(std::move(text));
    }
}

}  // namespace quorvane
