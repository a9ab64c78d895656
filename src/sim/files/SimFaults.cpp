/*
 * Numbers the simulated steps and decides which of them fail. A service brackets a step with two
 * calls: `fails` takes the next occurrence number of that kind, then `completed` counts the step
 * and runs the hook. Occurrence numbers run separately for each kind, while the hook gets one
 * number running across the kinds.
 */
#include "sim/files/SimFaults.h"

namespace quorvane::sim {

std::string_view describe(SimStep step) {
    switch (step) {
        case SimStep::fileRead:
            return "fileRead";
        case SimStep::fileOpenForUpdating:
            return "fileOpenForUpdating";
        case SimStep::preferencesSet:
            return "preferencesSet";
        case SimStep::preferencesSynchronize:
            return "preferencesSynchronize";
        case SimStep::preferencesCopy:
            return "preferencesCopy";
        case SimStep::defaultsSet:
            return "defaultsSet";
        case SimStep::defaultsRemove:
            return "defaultsRemove";
        case SimStep::defaultsSynchronize:
            return "defaultsSynchronize";
        case SimStep::defaultsReadBack:
            return "defaultsReadBack";
        case SimStep::bookmarkCreate:
            return "bookmarkCreate";
        case SimStep::bookmarkResolve:
            return "bookmarkResolve";
    }
    return "step";
}

void SimFaults::dieAfterStep(std::size_t index) {
    hook_ = [index](SimStep step, std::size_t at) {
        if (at == index) {
            throw ProcessDeath{step, at};
        }
    };
}

std::size_t SimFaults::count(SimStep step) const {
    const auto found = counts_.find(step);
    return found == counts_.end() ? 0 : found->second;
}

SimFaults::Failure SimFaults::fails(SimStep step) {
    // The number is used up whether or not the step fails: with a failure set for occurrence 1,
    // the first call gives none, the second fails and the third gives none.
    const std::size_t occurrence = started_[step]++;
    // The exact occurrence is looked up before `always`, so a single step can be set to `none`
    // while the rest of its kind fail.
    for (const auto which : {occurrence, always}) {
        if (const auto found = failures_.find({step, which}); found != failures_.end()) {
            return found->second;
        }
    }
    return Failure::none;
}

void SimFaults::completed(SimStep step) {
    ++counts_[step];
    // Both counters advance before the hook runs, since the hook may throw and the step must still
    // count.
    const std::size_t index = steps_++;
    if (hook_) {
        hook_(step, index);
    }
}

void SimFaults::tamperPreferences(PropertyList::Dictionary& contents) const {
    if (preferencesTamper_) {
        preferencesTamper_(contents);
    }
}

void SimFaults::tamperDefaults(PropertyList::Dictionary& contents) const {
    if (defaultsTamper_) {
        defaultsTamper_(contents);
    }
}

}  // namespace quorvane::sim
