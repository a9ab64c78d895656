/*
 * Creates views through the platform's user interface object and applies the editor's shared
 * styling before handing them over. The kit holds only a reference to that object, which must
 * outlive it, and keeps none of the views it makes. The more specific makers build on the general
 * ones: symbolLabel on label, and row on stack.
 */
#include "editor/EditorViewKit.h"

namespace quorvane {

using platform::StackView;

platform::Image EditorViewKit::symbol(std::string name) {
    return platform::Image::symbol(std::move(name));
}

std::shared_ptr<platform::Label> EditorViewKit::label(std::string text, platform::Font font,
                                                      platform::Color color, Lines lines) const {
    auto label = ui_.makeLabel(std::move(text));
    label->setFont(font);
    label->setTextColor(color);
    // One line cuts the end of a long text with an ellipsis; wrapping breaks between words.
    if (lines == Lines::one) {
        label->setLineBreakMode(platform::LineBreakMode::truncatingTail);
        label->setMaximumNumberOfLines(1);
    } else {
        label->setLineBreakMode(platform::LineBreakMode::wordWrapping);
        // Zero means no limit on the number of lines.
        label->setMaximumNumberOfLines(0);
    }
    return label;
}

std::shared_ptr<platform::Label> EditorViewKit::symbolLabel(std::string text, std::string symbol,
                                                            platform::Font font,
                                                            platform::Color color) const {
    auto made = label(std::move(text), font, color);
    // The qualified name is needed because the parameter `symbol` hides the static function of the
    // same name.
    made->setImage(EditorViewKit::symbol(std::move(symbol)));
    return made;
}

std::shared_ptr<platform::Button> EditorViewKit::button(std::string title,
                                                        std::optional<std::string> symbol,
                                                        std::string identifier) const {
    // Passed without a move, since the same string is still needed for the accessibility label.
    auto button = ui_.makeButton(title);
    // Read out as its title, and found by it.
    button->setAccessibilityLabel(std::move(title));
    button->setBezelStyle(platform::BezelStyle::push);
    // Without a symbol both the image and its position stay at the button's defaults.
    if (symbol) {
        button->setImage(EditorViewKit::symbol(std::move(*symbol)));
        button->setImagePosition(platform::ImagePosition::imageLeading);
    }
    // An empty identifier, the default argument, means none is set.
    if (!identifier.empty()) {
        button->setAccessibilityIdentifier(std::move(identifier));
    }
    return button;
}

std::shared_ptr<platform::Button> EditorViewKit::linkButton(std::string title) const {
    auto button = ui_.makeButton(title);
    button->setAccessibilityLabel(std::move(title));
    // Without a border the accent tint is what sets the title apart as something to click.
    button->setBordered(false);
    button->setContentTintColor(platform::Color::accent());
    return button;
}

std::shared_ptr<StackView> EditorViewKit::stack(StackView::Orientation orientation,
                                                StackView::Alignment alignment, double spacing,
                                                platform::Padding padding) const {
    auto stack = ui_.makeStackView(orientation);
    stack->setAlignment(alignment);
    stack->setSpacing(spacing);
    stack->setPadding(padding);
    return stack;
}

std::shared_ptr<StackView> EditorViewKit::row() const {
    return stack(StackView::Orientation::horizontal, StackView::Alignment::center, 8);
}

// Only the chosen axis is constrained, from 0 to unlimited; the other keeps the platform's
// default. The space can therefore shrink to nothing when the views around it need the room.
std::shared_ptr<platform::View> EditorViewKit::flexibleSpace(Axis axis) const {
    auto space = ui_.makeView({});
    if (axis == Axis::horizontal) {
        space->setSizeConstraints({.minWidth = 0, .maxWidth = platform::unlimited});
    } else {
        space->setSizeConstraints({.minHeight = 0, .maxHeight = platform::unlimited});
    }
    return space;
}

std::shared_ptr<platform::View> EditorViewKit::divider() const {
    auto line = ui_.makeView({});
    // The height is pinned to 1 by equal minimum, ideal and maximum, while the width is free to
    // grow.
    line->setSizeConstraints(
        {.maxWidth = platform::unlimited, .minHeight = 1, .idealHeight = 1, .maxHeight = 1});
    // The view has no content of its own; its background colour is the line.
    line->setLayerStyle({.backgroundColor = platform::Color::separator()});
    return line;
}

}  // namespace quorvane
