/*
 * Turns the editor's draft into new position weights and succeeds only once a reading of the menu
 * bar shows the requested layout. run() stores the starting anchors, destinations and order, which
 * planning and confirmation then share. An attempt plans and writes an edit, refreshes the bar and
 * polls it; on failure the table is restored before the error travels on. An unconfirmed
 * executable attempt leaves its edit in lastEdit_, which adds two checks to the next plan().
 */
#include "editor/TableModeApply.h"

#include <exception>

#include "base/CheckCancellation.h"
#include "base/FlagScope.h"
#include "base/Sleep.h"
#include "editor/LayoutConfirmation.h"
#include "editor/LayoutEditorModel.h"
#include "items/NativeMenuError.h"
#include "menubar/MenuBarController.h"

namespace quorvane {

namespace {

[[noreturn]] void fail(NativeMenuError::Case which) {
    throw NativeMenuError(which);
}

}  // namespace

Task<void> TableModeApply::run() {
    initial_ = initialAnchors();
    FlagScope writing(writing_);
    // Destinations and order must be set before alreadyShown(), because confirms() compares the
    // reading with them.
    destinations_ = model_.draft()->destinations();
    order_ = model_.draft()->requestedOrder(model_.observedItems().get());
    if (alreadyShown()) {
        co_return;
    }
    const auto tries = preferences();
    for (std::size_t i = 0; i < tries.size(); ++i) {
        // The undo before it swallows a cancellation; a closed editor writes nothing more.
        checkCancellation();
        // A precise move gives (executable, false), then (bundle, true). A bundle attempt either
        // confirms or throws, so the loop cannot run out silently.
        if (co_await attempt(tries[i], i + 1 == tries.size()) == Attempt::confirmed) {
            co_return;
        }
    }
}

NativeMenuAnchors TableModeApply::initialAnchors() {
    auto& bar = model_.bar();
    const auto anchors = bar.expandedAnchors();
    // This runs before the writing flag is raised and before any edit, so a refusal here leaves
    // nothing to undo.
    if (!bar.arranging() || bar.folded().get() || !anchors || !anchors->isValid()) {
        fail(NativeMenuError::Case::anchors);
    }
    return *anchors;
}

bool TableModeApply::alreadyShown() {
    if (!confirms(model_.observedItems().get())) {
        return false;
    }
    model_.draft().set({});
    return true;
}

std::vector<PositionPlan::AliasPreference> TableModeApply::preferences() const {
    using enum PositionPlan::AliasPreference;
    if (model_.draft()->hasPreciseMove()) {
        return {executable, bundle};
    }
    return {bundle};
}

Task<TableModeApply::Attempt> TableModeApply::attempt(PositionPlan::AliasPreference preference,
                                                      bool last) {
    // The table undoes its own partial write when this fails.
    const auto edit = model_.shelf().table().edit(
        [this, preference](const PositionTable& table) { return plan(table, preference); });
    // C++ forbids co_await inside a catch handler, so the error is kept here and undo() is awaited
    // after the try block.
    std::exception_ptr failure;
    bool unverified = false;
    try {
        co_await model_.bar().refreshNativePositions();
        // The deadline is taken after the refresh finishes, so a slow refresh does not use up the
        // limit.
        co_await verify(model_.loop().now() + verificationLimit);
        co_return Attempt::confirmed;
    } catch (const NativeMenuError& error) {
        unverified = error.which() == NativeMenuError::Case::positionUnverified;
        failure = std::current_exception();
    } catch (...) {
        // Cancellation included: the change is undone all the same.
        failure = std::current_exception();
    }
    co_await undo(edit);
    // Only an unconfirmed layout earns the other preference; changed anchors, cancellation and
    // other errors are rethrown below.
    if (preference == PositionPlan::AliasPreference::executable && unverified) {
        lastEdit_ = edit;
        if (last) {
            fail(NativeMenuError::Case::positionUnverified);
        }
        co_return Attempt::tryNext;
    }
    std::rethrow_exception(failure);
}

PositionTable TableModeApply::plan(const PositionTable& table,
                                   PositionPlan::AliasPreference preference) const {
    if (lastEdit_) {
        // The previous attempt's undo must have taken, and nobody changed those entries since.
        const auto original = MenuBarPositionTable::doubles(lastEdit_->original);
        // Weights must match exactly: an entry that stood at 300, was written as 250 and still
        // reads 250, or is gone, stops the planning.
        for (const auto& [key, weight] : original) {
            const auto found = table.find(key);
            if (found == table.end() || found->second != weight) {
                fail(NativeMenuError::Case::positionChanged);
            }
        }
    }
    const auto& items = model_.observedItems().get();
    const auto& ownerNames = model_.shelf().ownerNames();
    const auto bundleIdentifier = model_.platform().systemInfo.mainBundleIdentifier();
    if (!model_.draft()->hasPreciseMove()) {
        return PositionPlan::updates(table, items, destinations_, ownerNames, bundleIdentifier,
                                     model_.strings());
    }
    auto updates = PositionPlan::orderedUpdates(table, items, destinations_, order_, ownerNames,
                                                bundleIdentifier, preference, model_.strings());
    if (lastEdit_ && updates == MenuBarPositionTable::doubles(lastEdit_->written)) {
        // The second preference would write exactly what the menu bar did not confirm.
        fail(NativeMenuError::Case::positionUnverified);
    }
    return updates;
}

Task<void> TableModeApply::verify(TimePoint deadline) {
    auto& bar = model_.bar();
    while (true) {
        co_await sleep(verificationInterval);
        const auto current = bar.expandedAnchors();
        // Only the display is held to its starting value; the boundary and toggle frames may
        // differ.
        if (!current || !current->isValid() || current->display != initial_.display) {
            fail(NativeMenuError::Case::anchors);
        }
        auto preserving = model_.draft()->referencedIDs();
        auto result = co_await model_.shelf().native().snapshot(*current, std::move(preserving));
        // A cancellation during the reading must stop here, before the draft is emptied; attempt()
        // then undoes the write.
        checkCancellation();
        if (confirms(result.items)) {
            model_.accept(result);
            model_.draft().set({});
            co_return;
        }
        // Tested after the reading, so a late one is still judged. With instant readings the 16th
        // comes at 1.92 s and the 17th, at 2.04 s, is the last.
        if (model_.loop().now() >= deadline) {
            fail(NativeMenuError::Case::positionUnverified);
        }
    }
}

Task<void> TableModeApply::undo(const MenuBarPositionTable::Edit& edit) {
    // A failed restore ends the apply with its own error.
    model_.shelf().table().restore(edit);
    // These errors are swallowed so that attempt() can still rethrow the failure that led here, or
    // move on to the next preference.
    try {
        co_await model_.bar().refreshNativePositions();
    } catch (const Error&) {
        // The restored table stands; the system lays it out at its next chance.
    } catch (const CancellationError&) {
    }
}

bool TableModeApply::confirms(const std::vector<NativeMenuItem>& items) const {
    return LayoutConfirmation::confirms(model_.draft().get(), order_, destinations_, items);
}

}  // namespace quorvane
