/*
 * Builds the controls once and afterwards only adjusts them: the constructor lays them out and
 * gives the buttons their callbacks, then update() derives what is shown and enabled from the
 * state it is given. The bar remembers nothing else between updates, so repeating one with the
 * same state changes nothing. The string table is kept by reference and must outlive the bar,
 * because update() looks texts up in it.
 */
#include "editor/EditorBottomBar.h"

#include <cstdint>

namespace quorvane {

using platform::Color;
using platform::Font;
using platform::StackView;

namespace {

// Drops the button argument that the platform passes. The action must not be empty, since calling
// an empty std::function throws.
void act(platform::Button& button, std::function<void()> action) {
    button.setAction([action = std::move(action)](platform::Button&) { action(); });
}

}  // namespace

EditorBottomBar::EditorBottomBar(const EditorViewKit& kit, const StringTable& strings,
                                 Actions actions)
    : strings_(strings),
      view_(kit.stack(StackView::Orientation::horizontal, StackView::Alignment::center, 8,
                      {.top = 12, .left = 22, .bottom = 12, .right = 22})),
      refresh_(kit.button(strings.text("editor.refresh"), "arrow.clockwise",
                          std::string(refreshIdentifier))),
      progress_(kit.row()),
      spinner_(kit.ui().makeProgressIndicator()),
      progressText_(
          kit.label({}, Font::caption(), Color::secondaryLabel(), EditorViewKit::Lines::one)),
      pending_(kit.label({}, Font::caption(), Color::secondaryLabel(), EditorViewKit::Lines::one)),
      cancel_(
          kit.button(strings.text("editor.cancel"), std::nullopt, std::string(cancelIdentifier))),
      done_(kit.button(strings.text("editor.done"), std::nullopt, std::string(doneIdentifier))) {
    view_->setSizeConstraints(platform::SizeConstraints::fullWidth());
    act(*refresh_, std::move(actions.refresh));
    act(*cancel_, std::move(actions.cancel));
    act(*done_, std::move(actions.done));
    done_->setKeyEquivalent("\r");

    spinner_->setStyle(platform::ProgressIndicator::Style::spinning);
    spinner_->setControlSize(platform::ControlSize::small);
    spinner_->setIndeterminate(true);
    progress_->setSpacing(6);
    progress_->addArrangedSubview(spinner_);
    progress_->addArrangedSubview(progressText_);

    // This order is the order on screen. The progress row and the pending count are neighbours
    // that update() never shows together, and the flexible space pushes Cancel and Done to the far
    // end.
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{
             refresh_, progress_, pending_, kit.flexibleSpace(EditorViewKit::Axis::horizontal),
             cancel_, done_}) {
        view_->addArrangedSubview(view);
    }
}

void EditorBottomBar::update(const EditorViewState& state) {
    const bool busy = state.loading || state.moving;
    refresh_->setEnabled(!busy && !state.folded);

    progress_->setHidden(!busy);
    if (busy) {
        // A progress text in the state wins over the general ones, and moving wins over loading
        // when both are set.
        std::string text = state.progress ? *state.progress
                           : state.moving ? strings_.text("editor.moving")
                                          : strings_.text("editor.loading");
        if (progressText_->text() != text) {
            progressText_->setText(std::move(text));
        }
        if (!spinner_->isAnimating()) {
            spinner_->startAnimation();
        }
    } else if (spinner_->isAnimating()) {
        spinner_->stopAnimation();
    }

    // With two pending moves during a reload the count is hidden in favour of the progress row,
    // but its text is still kept current, and Cancel stays visible and enabled because only moving
    // disables it.
    const bool pending = state.pendingCount > 0;
    pending_->setHidden(!pending || busy);
    if (pending) {
        std::string text =
            strings_.format("editor.pending", {static_cast<std::int64_t>(state.pendingCount)});
        if (pending_->text() != text) {
            pending_->setText(std::move(text));
        }
    }
    cancel_->setHidden(!pending);
    cancel_->setEnabled(!state.moving);
    done_->setEnabled(!state.moving);
}

}  // namespace quorvane
