/*
 * Builds two presentations of one message up front, then only hides, shows and refills them. Both
 * sit in a single outer stack, which is what the owner places in its own layout. The constructor
 * builds both branches before its first update, because update writes to the labels they create.
 * Each later update picks one branch by whether an apply failed, or hides the whole area when
 * there is no message.
 */
#include "editor/EditorResultArea.h"

namespace quorvane {

using platform::Color;
using platform::StackView;

namespace {

// A vertically scrolling view of one label at its full width.
std::shared_ptr<platform::ScrollView> scrolling(const EditorViewKit& kit,
                                                std::shared_ptr<platform::View> content,
                                                platform::SizeConstraints constraints) {
    // Fill alignment stretches the content across the document's width, so a long message wraps
    // and grows downwards, the only direction with a scroller.
    auto document = kit.stack(StackView::Orientation::vertical, StackView::Alignment::fill, 0);
    document->addArrangedSubview(std::move(content));
    auto scroll = kit.ui().makeScrollView({});
    scroll->setDocumentView(document);
    scroll->setHasVerticalScroller(true);
    scroll->setHasHorizontalScroller(false);
    scroll->setAutohidesScrollers(true);
    scroll->setDrawsBackground(false);
    // Overrides whatever width limit the caller passed; callers choose only the heights.
    constraints.maxWidth = platform::unlimited;
    scroll->setSizeConstraints(constraints);
    return scroll;
}

}  // namespace

EditorResultArea::EditorResultArea(const EditorViewKit& kit, const StringTable& strings)
    : view_(kit.stack(StackView::Orientation::vertical, StackView::Alignment::fill, 0)) {
    view_->setSizeConstraints(platform::SizeConstraints::fullWidth());
    buildFailure(kit, strings);
    buildPlain(kit);
    view_->addArrangedSubview(failure_);
    view_->addArrangedSubview(plain_);
    // Starts with everything hidden, and must follow both build calls.
    update(std::nullopt, false);
}

void EditorResultArea::buildFailure(const EditorViewKit& kit, const StringTable& strings) {
    failure_ = kit.stack(StackView::Orientation::vertical, StackView::Alignment::fill, 0,
                         {.top = 10, .left = 22, .right = 22});
    box_ = kit.stack(StackView::Orientation::vertical, StackView::Alignment::leading, boxSpacing,
                     platform::Padding::all(boxPadding));
    box_->setSizeConstraints(platform::SizeConstraints::fullWidth());
    box_->setLayerStyle({.backgroundColor = Color::orange().withOpacity(boxOpacity),
                         .cornerRadius = boxCornerRadius});
    box_->setAccessibilityIdentifier(std::string(identifier));

    box_->addArrangedSubview(kit.symbolLabel(strings.text("editor.saveFailed.title"),
                                             "exclamationmark.triangle.fill",
                                             platform::Font::headline(), Color::orange()));
    box_->addArrangedSubview(kit.label(strings.text("editor.saveFailed.detail")));
    failureMessage_ = kit.label({});
    failureMessage_->setSelectable(true);
    box_->addArrangedSubview(
        scrolling(kit, failureMessage_,
                  {.minHeight = messageMinimumHeight, .maxHeight = messageMaximumHeight}));
    failure_->addArrangedSubview(box_);
}

void EditorResultArea::buildPlain(const EditorViewKit& kit) {
    plain_ = kit.stack(StackView::Orientation::vertical, StackView::Alignment::fill, 0,
                       {.top = 6, .left = 22, .right = 22});
    plainMessage_ = kit.symbolLabel({}, "exclamationmark.circle");
    auto scroll = scrolling(kit, plainMessage_, {.maxHeight = plainMaximumHeight});
    // The failure box carries the same identifier. At most one of the two branches is unhidden at
    // a time, so the identifier stands for whichever result is showing.
    scroll->setAccessibilityIdentifier(std::string(identifier));
    plain_->addArrangedSubview(scroll);
}

// With a message and applyFailed true, failure_ shows and plain_ hides; with false it is the
// reverse. Without a message all three stacks are hidden, whatever applyFailed says.
void EditorResultArea::update(const std::optional<std::string>& message, bool applyFailed) {
    view_->setHidden(!message);
    failure_->setHidden(!message || !applyFailed);
    plain_->setHidden(!message || applyFailed);
    const std::string text = message.value_or(std::string());
    // Only the chosen branch's label is written. The other keeps its old text while hidden, and
    // gets the current one when an update next chooses it.
    auto& shown = applyFailed ? failureMessage_ : plainMessage_;
    if (shown->text() != text) {
        shown->setText(text);
    }
}

}  // namespace quorvane
