/*
 * Keeps the link and the hint in one stack and lets update() choose between them. A click only
 * runs the callback; the hint replaces the link at the next update() with `manualDivider` true.
 */
#include "editor/EditorManualOption.h"

namespace quorvane {

using platform::StackView;

EditorManualOption::EditorManualOption(const EditorViewKit& kit, const StringTable& strings,
                                       std::function<void()> enableManualDivider)
    : view_(kit.stack(StackView::Orientation::vertical, StackView::Alignment::leading, 0)),
      link_(kit.linkButton(strings.text("editor.manual"))),
      detail_(kit.symbolLabel(strings.text("editor.manual.detail"), "command",
                              platform::Font::callout(), platform::Color::secondaryLabel())) {
    // Called without a check, so the callback must not be empty.
    link_->setAction([enable = std::move(enableManualDivider)](platform::Button&) { enable(); });
    view_->addArrangedSubview(link_);
    view_->addArrangedSubview(detail_);
}

void EditorManualOption::update(bool shown, bool manualDivider) {
    view_->setHidden(!shown);
    // The two flags are opposites, so link and hint never show together after an update.
    link_->setHidden(manualDivider);
    detail_->setHidden(!manualDivider);
}

}  // namespace quorvane
