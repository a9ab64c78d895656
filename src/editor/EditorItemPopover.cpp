/*
 * Builds all the views once, then relabels, hides and shows them for whichever tile opens the
 * popover. `shown_` and `anchor_` hold the current item and tile: present() sets them and
 * popoverDidClose() clears them, so closing by the user and by code end on the same path. A move
 * button closes the popover first and then passes the item on to `move_`.
 */
#include "editor/EditorItemPopover.h"

namespace quorvane {

using platform::StackView;

std::shared_ptr<EditorItemPopover> EditorItemPopover::make(const EditorViewKit& kit,
                                                           const StringTable& strings, Move move,
                                                           Closed closed) {
    // The constructor is private, which std::make_shared could not reach, hence the plain new.
    std::shared_ptr<EditorItemPopover> popover(
        new EditorItemPopover(kit, strings, std::move(move), std::move(closed)));
    // weak_from_this() yields an empty pointer until a shared_ptr owns the object; built in the
    // constructor, the buttons would do nothing when clicked.
    popover->build(kit, strings);
    return popover;
}

EditorItemPopover::EditorItemPopover(const EditorViewKit& kit, const StringTable& strings,
                                     Move move, Closed closed)
    : move_(std::move(move)),
      closed_(std::move(closed)),
      popover_(kit.ui().makePopover()),
      content_(kit.stack(StackView::Orientation::vertical, StackView::Alignment::leading, spacing,
                         platform::Padding::all(padding))),
      title_(kit.label({}, platform::Font::headline())),
      lockTitle_(kit.symbolLabel({}, "lock", platform::Font::headline())),
      fixedText_(kit.label(strings.text("layout.error.fixed"))) {}

void EditorItemPopover::build(const EditorViewKit& kit, const StringTable& strings) {
    moveVisible_ = moveButton(kit, strings.text("editor.move.visible"), moveVisibleIdentifier,
                              NativeMenuSection::visible);
    moveHidden_ = moveButton(kit, strings.text("editor.move.hidden"), moveHiddenIdentifier,
                             NativeMenuSection::hidden);
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{
             title_, lockTitle_, fixedText_, moveVisible_, moveHidden_}) {
        content_->addArrangedSubview(view);
    }
    popover_->setContentView(content_);
    popover_->setBehavior(platform::Popover::Behavior::transient);
    popover_->setDelegate(weak_from_this());
}

EditorItemPopover::~EditorItemPopover() {
    // The delegate is removed before closing, so destruction reports nothing through `closed_`.
    popover_->setDelegate({});
    popover_->close();
}

std::shared_ptr<platform::Button> EditorItemPopover::moveButton(const EditorViewKit& kit,
                                                                std::string title,
                                                                std::string_view identifier,
                                                                NativeMenuSection section) {
    auto button = kit.button(std::move(title), std::nullopt, std::string(identifier));
    // A strong capture would form a cycle, popover to button to action to popover, and the
    // destructor would never run.
    button->setAction([weak = weak_from_this(), section](platform::Button&) {
        auto self = weak.lock();
        if (!self || !self->shown_) {
            return;
        }
        // Copied because closing resets `shown_`, while `move_` still needs the id. `self` keeps
        // the popover alive until both calls are done, even if a callback drops the last outside
        // reference.
        const std::string id = *self->shown_;
        self->close();
        self->move_(id, section);
    });
    return button;
}

void EditorItemPopover::present(platform::View& anchor, const NativeMenuItem& item,
                                const std::string& title, bool enabled) {
    // Runs before the early return below, which is how an open popover gets its new title, buttons
    // and enabled state without being shown again.
    configure(item, title, enabled);
    // The anchor counts too: the same item on a different tile view is shown afresh beside that
    // view.
    if (popover_->isShown() && shown_ == item.id && anchor_ == &anchor) {
        return;
    }
    if (popover_->isShown()) {
        // Another tile's popover goes without telling: the choice moved on already.
        const auto keep = std::exchange(closed_, {});
        popover_->close();
        closed_ = keep;
    }
    // Set only after the old popover has closed, since popoverDidClose() would otherwise wipe the
    // new values.
    shown_ = item.id;
    anchor_ = &anchor;
    // Above the tile (the tile is flipped), below when the screen has no room there.
    popover_->show(anchor.bounds(), anchor, platform::RectEdge::minY);
}

void EditorItemPopover::configure(const NativeMenuItem& item, const std::string& title,
                                  bool enabled) {
    const bool fixed = !item.isMovable;
    title_->setHidden(fixed);
    lockTitle_->setHidden(!fixed);
    fixedText_->setHidden(!fixed);
    // Both titles always carry the same text, so comparing one is enough.
    if (title_->text() != title) {
        title_->setText(title);
        lockTitle_->setText(title);
    }
    // A movable hidden item gets just the button to the visible section, one in `between` gets
    // both, and a fixed item gets neither.
    moveVisible_->setHidden(fixed || item.section == NativeMenuSection::visible);
    moveHidden_->setHidden(fixed || item.section == NativeMenuSection::hidden);
    moveVisible_->setEnabled(enabled);
    moveHidden_->setEnabled(enabled);
    // The empty constraints undo the fixed width that an earlier fixed item left on the shared
    // content view.
    content_->setSizeConstraints(fixed ? platform::SizeConstraints{.minWidth = fixedWidth,
                                                                   .idealWidth = fixedWidth,
                                                                   .maxWidth = fixedWidth}
                                       : platform::SizeConstraints{});
}

void EditorItemPopover::close() {
    popover_->close();
}

void EditorItemPopover::popoverDidClose(platform::Popover&) {
    anchor_ = nullptr;
    // `shown_` is emptied before the callback runs, so a repeated close notice reports nothing and
    // a callback may present another item without having it cleared afterwards.
    if (auto id = std::exchange(shown_, std::nullopt); id && closed_) {
        closed_(*id);
    }
}

}  // namespace quorvane
