/*
 * Stacks the subtitle above the update note once, at construction; afterwards update() changes
 * nothing but the note's visibility.
 */
#include "editor/EditorHeader.h"

namespace quorvane {

using platform::StackView;

EditorHeader::EditorHeader(const EditorViewKit& kit, const StringTable& strings)
    : view_(kit.stack(StackView::Orientation::vertical, StackView::Alignment::leading, 6,
                      {.top = 22, .left = 22, .bottom = 16, .right = 22})),
      updateNote_(kit.symbolLabel(strings.text("update.waitForLayout"), "arrow.down.circle")) {
    view_->setSizeConstraints(platform::SizeConstraints::fullWidth());
    view_->addArrangedSubview(kit.label(strings.text("editor.subtitle"), platform::Font::body(),
                                        platform::Color::secondaryLabel()));
    view_->addArrangedSubview(updateNote_);
    // No update is assumed to be waiting until update(true) says so.
    updateNote_->setHidden(true);
}

}  // namespace quorvane
