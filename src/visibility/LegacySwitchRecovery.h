#pragma once

// Turns back on, one application at a time, the "Allow in the Menu Bar" switches that an
// earlier version turned off and recorded in its journal (RecoveryJournal), confirms each, and
// removes an application from the journal as soon as its switch is confirmed on: the journal is
// stored after every removal, so an interrupted run leaves exactly the entries not yet
// confirmed. Before touching a switch it proves that the label belongs to the application
// (LabelResolver); every entry it fails to restore stays and is reported.
//
// An invalid journal is refused whole and never changed. When the shortened journal cannot be
// saved, the one before is written back and the run ends.
//
// Loop thread. Each run makes, prepares and closes a backend of its own.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "base/RunLoop.h"
#include "base/StringTable.h"
#include "base/Task.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "visibility/LegacySwitchRecoveryBackend.h"
#include "visibility/RecoveryJournal.h"

namespace quorvane {

class LegacySwitchRecovery {
  public:
    using Labels = std::set<std::string>;
    using MakeBackend = std::function<std::shared_ptr<LegacySwitchRecoveryBackend>()>;
    // (available, duplicates, remembered) → bundle identifier → label
    using Resolve = std::function<std::map<std::string, std::string>(const Labels&, const Labels&,
                                                                     const Labels&)>;

    LegacySwitchRecovery(platform::UserDefaults& defaults, RecoveryJournal journal,
                         const StringTable& strings, MakeBackend makeBackend, Resolve resolve);
    // The recovery with its usual parts: an AppVisibilityBackend per run, and labels resolved
    // against the running and installed applications (LabelResolver).
    static std::unique_ptr<LegacySwitchRecovery> make(RunLoop& loop,
                                                      const platform::Platform& platform,
                                                      const StringTable& strings);

    // Whether there is a journal to work on: one that is not an empty dictionary (an object
    // that is no dictionary counts, so that it is reported).
    bool needsRecovery();

    // One run. Fails with RecoveryError, a cancellation, or the backend's preparation error.
    Task<void> recover();

    bool isRecovering() const { return recovering_; }

  private:
    Task<void> restore(LegacySwitchRecoveryBackend& backend, RecoveryJournal::Entries journal);
    Task<void> restoreEntry(LegacySwitchRecoveryBackend& backend, const std::string& identifier,
                            const std::string& label,
                            const std::map<std::string, std::string>& resolved);
    // Stores the journal and synchronises; false when synchronising failed.
    bool store(const RecoveryJournal::Entries& journal);

    platform::UserDefaults& defaults_;
    RecoveryJournal journal_;
    const StringTable& strings_;
    MakeBackend makeBackend_;
    Resolve resolve_;
    bool recovering_ = false;
};

}  // namespace quorvane
