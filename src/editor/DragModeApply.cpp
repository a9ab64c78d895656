/*
 * Carries out the layout editor's draft as a series of native menu bar moves. The whole plan is
 * made from the draft before the first move, and each finished move hands its snapshot to the
 * model. At the end the observed items are compared with the plan, and the draft is cleared only
 * if they match. Some failures come back as text for the user, others leave as exceptions.
 */
#include "editor/DragModeApply.h"

#include <cstdint>

#include "base/CheckCancellation.h"
#include "editor/LayoutConfirmation.h"
#include "editor/LayoutEditorModel.h"
#include "items/MenuItemPresentation.h"
#include "items/NativeMenuError.h"
#include "menubar/MenuBarController.h"

namespace quorvane {

namespace {

// These cases end the remaining steps and become text in the result; step() rethrows the others,
// which then leave run().
bool stopsTheSteps(NativeMenuError::Case which) {
    using enum NativeMenuError::Case;
    return which == missing || which == fixed || which == unverified;
}

}  // namespace

Task<std::vector<std::string>> DragModeApply::run() {
    // Fixed before the first move, so the final check measures against the same plan the steps
    // were made from.
    const auto destinations = model_.draft()->destinations();
    const auto order = model_.draft()->requestedOrder(model_.observedItems().get());
    const auto steps = model_.draft()->nativeSteps(order);
    std::vector<std::string> failures;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (auto failure = co_await step(i, steps.size(), steps[i])) {
            failures.push_back(std::move(*failure));
            break;  // later steps would start from an arrangement nobody planned
        }
    }
    // The order can be right even though a step reported a failure; the failure still shows.
    if (LayoutConfirmation::confirms(model_.draft().get(), order, destinations,
                                     model_.observedItems().get())) {
        model_.draft().set({});
        co_return failures;
    }
    // An empty list therefore means a confirmed layout. A mismatch with a reported failure returns
    // that failure instead, and the draft stays.
    if (failures.empty()) {
        throw NativeMenuError(NativeMenuError::Case::positionUnverified);
    }
    co_return failures;
}

// The reference points into the model's observed list, so use it before that list can change;
// step() takes the title from it before its first suspension.
const NativeMenuItem& DragModeApply::observedItem(const std::string& id) {
    for (const auto& item : model_.observedItems().get()) {
        if (item.id == id) {
            return item;
        }
    }
    throw NativeMenuError(NativeMenuError::Case::missing);
}

Task<std::optional<std::string>> DragModeApply::step(std::size_t index, std::size_t count,
                                                     const EditorOrderDraft::NativeStep& step) {
    const StringTable& strings = model_.strings();
    // Outside the try block below: an item that is no longer observed throws out of run() instead
    // of becoming failure text.
    const auto title = MenuItemPresentation(observedItem(step.id), strings).title();
    // Steps are shown from one: index 0 of 3 gives 1 and 3.
    model_.progress().set(strings.format(
        "editor.moving.progress",
        {static_cast<std::int64_t>(index + 1), static_cast<std::int64_t>(count), title}));
    MenuBarController* bar = &model_.bar();
    // Reads the bar's state at the time of the call, not now, and has no anchors to give unless
    // the bar is being arranged and is unfolded.
    NativeMenuItems::AnchorsProvider anchors = [bar]() -> std::optional<NativeMenuAnchors> {
        if (bar->arranging() && !bar->folded().get()) {
            return bar->expandedAnchors();
        }
        return std::nullopt;
    };
    auto preserving = model_.draft()->referencedIDs();
    // Only the first drag waits for the click that started the apply to be let go.
    const auto release = index == 0 ? NativeMenuItems::ClickRelease::waitFirst
                                    : NativeMenuItems::ClickRelease::noWait;
    const auto side =
        step.before ? NativeMenuItems::PeerSide::before : NativeMenuItems::PeerSide::after;
    std::optional<std::string> failure;
    try {
        auto snapshot = co_await model_.shelf().native().move(step.id, step.section, step.peer,
                                                              side, std::move(preserving), release,
                                                              std::move(anchors));
        // Checked after the move and before accept(), so a cancelled apply does not take in the
        // snapshot.
        checkCancellation();
        model_.accept(snapshot);
    } catch (const NativeMenuError& error) {
        if (!stopsTheSteps(error.which())) {
            throw;
        }
        failure = title + " · " + error.localizedDescription(strings);
    }
    co_return failure;
}

}  // namespace quorvane
