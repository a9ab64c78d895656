#pragma once

// Faults that tests inject into the simulated system's file services: a step that fails, a
// write whose contents come back differently, another writer acting between two steps, and the
// process ending after a step (`ProcessDeath`, thrown from the step; what was not on disk by
// then is lost, as the test rebuilds the services from the files).
//
// Services report every step here as it happens; main thread only.

#include <cstddef>
#include <functional>
#include <map>
#include <string_view>
#include <utility>

#include "base/PropertyList.h"

namespace quorvane::sim {

enum class SimStep {
    fileRead,                // a whole file read by the application
    fileOpenForUpdating,     // the open-for-update check
    preferencesSet,          // a value set in a preferences domain
    preferencesSynchronize,  // a domain written out and read again
    preferencesCopy,         // a value copied from a domain
    defaultsSet,
    defaultsRemove,
    defaultsSynchronize,
    defaultsReadBack,  // the defaults file read again after a synchronisation wrote it
    bookmarkCreate,
    bookmarkResolve,
};

std::string_view describe(SimStep step);

// Thrown by a step to end the simulated process there. Deliberately not an exception type the
// system catches.
struct ProcessDeath {
    SimStep step;
    std::size_t index;  // the step's number since the faults were made, from 0
};

class SimFaults {
  public:
    // Called after each step took effect, with its kind and number; may change files (another
    // writer) or throw ProcessDeath.
    using StepHook = std::function<void(SimStep, std::size_t index)>;
    // Changes what a synchronisation is about to write.
    using WriteTamper = std::function<void(PropertyList::Dictionary&)>;

    // Whether a failing step fails before it has any effect or after (a synchronisation that
    // wrote the file and still reports failure).
    enum class Failure { none, beforeEffect, afterEffect };

    // Makes the `occurrence`-th (from 0) step of that kind fail; every one with `always`.
    static constexpr std::size_t always = static_cast<std::size_t>(-1);
    void failStep(SimStep step, std::size_t occurrence = 0,
                  Failure failure = Failure::beforeEffect) {
        failures_[{step, occurrence}] = failure;
    }
    void clearFailures() { failures_.clear(); }

    void setStepHook(StepHook hook) { hook_ = std::move(hook); }
    // Ends the process after the step with that number.
    void dieAfterStep(std::size_t index);

    void setPreferencesTamper(WriteTamper tamper) { preferencesTamper_ = std::move(tamper); }
    void setDefaultsTamper(WriteTamper tamper) { defaultsTamper_ = std::move(tamper); }

    std::size_t stepCount() const { return steps_; }
    std::size_t count(SimStep step) const;

    // For the services. `fails` consumes an occurrence of the step and answers whether and how
    // it must fail; `completed` then reports it (and runs the hook).
    Failure fails(SimStep step);
    void completed(SimStep step);
    void tamperPreferences(PropertyList::Dictionary& contents) const;
    void tamperDefaults(PropertyList::Dictionary& contents) const;

  private:
    std::map<std::pair<SimStep, std::size_t>, Failure> failures_;
    std::map<SimStep, std::size_t> started_;
    std::map<SimStep, std::size_t> counts_;
    std::size_t steps_ = 0;
    StepHook hook_;
    WriteTamper preferencesTamper_;
    WriteTamper defaultsTamper_;
};

}  // namespace quorvane::sim
