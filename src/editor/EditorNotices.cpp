/*
 * Builds every notice once, after which update() hides, shows and rewords them from a single
 * EditorViewState. Clicks travel the other way, through the callbacks in `actions_`, and alter
 * nothing here themselves: the notices follow when update() is next called with a changed state.
 */
#include "editor/EditorNotices.h"

namespace quorvane {

namespace {

// The button holds its own copy of `action`, which must not be empty because a click calls it
// unchecked.
std::shared_ptr<platform::Button> actionButton(const EditorViewKit& kit, std::string title,
                                               const std::function<void()>& action,
                                               std::string identifier = {}) {
    auto button = kit.button(std::move(title), std::nullopt, std::move(identifier));
    button->setAction([action](platform::Button&) { action(); });
    return button;
}

std::shared_ptr<platform::View> inRow(const EditorViewKit& kit,
                                      std::vector<std::shared_ptr<platform::View>> views) {
    auto row = kit.row();
    for (auto& view : views) {
        row->addArrangedSubview(std::move(view));
    }
    return row;
}

}  // namespace

// The initialisers depend on member order: accessButtons() reads `strings_` and `actions_`, and
// `mouseAccess_` takes the two request rows, so all of these must be declared before the callouts.
// `strings_` is a reference, so the table has to outlive this object.
EditorNotices::EditorNotices(const EditorViewKit& kit, const StringTable& strings, Actions actions)
    : strings_(strings),
      actions_(std::move(actions)),
      beforeMouseRequest_(inRow(
          kit, {actionButton(kit, strings.text("editor.access.mouse"), actions_.requestMouseAccess,
                             std::string(requestMouseIdentifier))})),
      afterMouseRequest_(kit.row()),
      folded_(kit, "rectangle.expand.vertical", strings.text("editor.folded"),
              {inRow(kit, {actionButton(kit, strings.text("action.expand"), actions_.expand)})}),
      accessibility_(kit, "accessibility", strings.text("editor.access.detail"),
                     {accessButtons(kit)}),
      mouseAccess_(kit, "lock", strings.text("editor.access.control"),
                   {beforeMouseRequest_, afterMouseRequest_}),
      manualEarly_(kit, strings, actions_.enableManualDivider),
      manualLate_(kit, strings, actions_.enableManualDivider),
      partial_(kit.label(strings.text("editor.partial"), platform::Font::callout(),
                         platform::Color::secondaryLabel())) {
    afterMouseRequest_->addArrangedSubview(actionButton(
        kit, strings.text("editor.reopen"), actions_.reopen, std::string(reopenIdentifier)));
    afterMouseRequest_->addArrangedSubview(settingsButton(kit));
}

std::shared_ptr<platform::View> EditorNotices::accessButtons(const EditorViewKit& kit) {
    auto allow =
        actionButton(kit, strings_.text("editor.access.allow"), actions_.allowAccessibility);
    // The prominent one.
    allow->setBezelColor(platform::Color::accent());
    return inRow(kit, {allow, settingsButton(kit)});
}

// Makes a new button on each call, as the accessibility and the mouse callout each need one of
// their own.
std::shared_ptr<platform::View> EditorNotices::settingsButton(const EditorViewKit& kit) {
    return actionButton(kit, strings_.text("editor.access.settings"),
                        actions_.openAccessibilitySettings);
}

void EditorNotices::update(const EditorViewState& state) {
    using Content = EditorViewState::Content;
    // `content` holds one value at a time, so the folded and the accessibility callouts are never
    // both visible.
    folded_.view()->setHidden(state.content != Content::folded);
    accessibility_.view()->setHidden(state.content != Content::accessMissing);

    mouseAccess_.view()->setHidden(!state.showsMouseAccess());
    // Three states: none while there is no answer to a request, then true for granted or false for
    // unavailable.
    const auto& granted = state.mouseRequestGranted;
    if (!granted) {
        mouseAccess_.setText(strings_.text("editor.access.control"));
    } else if (*granted) {
        mouseAccess_.setText(strings_.text("editor.mouse.granted"));
    } else {
        mouseAccess_.setText(strings_.text("editor.mouse.unavailable"));
    }
    // The controls depend on whether there is an answer, not on which one: granted or not, the
    // request button gives way to the reopen and settings buttons.
    beforeMouseRequest_->setHidden(granted.has_value());
    afterMouseRequest_->setHidden(!granted.has_value());

    // Each place has its own condition for showing, but both get the same `manualDivider`, so they
    // agree on link or hint.
    manualEarly_.update(state.showsManualOptionEarly(), state.manualDivider);
    manualLate_.update(state.showsManualOptionLate(), state.manualDivider);
    partial_->setHidden(!state.showsPartialNote());
}

}  // namespace quorvane
