/*
 * Runs the recovery from the journal in user defaults to the switches and back. recover() reads
 * the journal, prepares a fresh backend and closes it whatever happens; in between, restore()
 * resolves all labels once and passes each entry to restoreEntry(). A confirmed entry is removed
 * and the journal stored before the next one starts, while failed entries are gathered into one
 * closing error.
 */
#include "visibility/LegacySwitchRecovery.h"

#include "base/CheckCancellation.h"
#include "base/FlagScope.h"
#include "visibility/AppVisibilityBackend.h"
#include "visibility/LabelResolver.h"
#include "visibility/RecoveryError.h"

namespace quorvane {

LegacySwitchRecovery::LegacySwitchRecovery(platform::UserDefaults& defaults,
                                           RecoveryJournal journal, const StringTable& strings,
                                           MakeBackend makeBackend, Resolve resolve)
    : defaults_(defaults),
      journal_(std::move(journal)),
      strings_(strings),
      makeBackend_(std::move(makeBackend)),
      resolve_(std::move(resolve)) {}

std::unique_ptr<LegacySwitchRecovery> LegacySwitchRecovery::make(RunLoop& loop,
                                                                 const platform::Platform& platform,
                                                                 const StringTable& strings) {
    std::set<std::string, std::less<>> own{std::string(RecoveryJournal::builtBundleIdentifier)};
    if (auto running = platform.systemInfo.mainBundleIdentifier()) {
        own.insert(std::move(*running));
    }
    RecoveryJournal journal(own);
    // `loop` is captured by reference and must outlive the recovery, whereas `platform` is copied
    // into both closures.
    auto makeBackend = [&loop, platform]() -> std::shared_ptr<LegacySwitchRecoveryBackend> {
        return AppVisibilityBackend::create(loop, platform);
    };
    // Each call builds a new resolver, so names cached in one run are not reused in the next. The
    // journal is copied here because the original is moved into the recovery below.
    auto resolve = [platform, journal](const Labels& available, const Labels& duplicates,
                                       const Labels& remembered) {
        return LabelResolver(platform.workspace, platform.bundles, journal)
            .resolveLabels(available, duplicates, remembered);
    };
    return std::make_unique<LegacySwitchRecovery>(platform.userDefaults, std::move(journal),
                                                  strings, std::move(makeBackend),
                                                  std::move(resolve));
}

bool LegacySwitchRecovery::needsRecovery() {
    const auto stored = defaults_.object(RecoveryJournal::defaultsKey);
    if (!stored) {
        return false;
    }
    return !stored->isDictionary() || !stored->dictionary().empty();
}

bool LegacySwitchRecovery::store(const RecoveryJournal::Entries& journal) {
    // When there is nothing to store, the key itself is removed, and needsRecovery() then answers
    // false.
    if (auto stored = RecoveryJournal::stored(journal)) {
        defaults_.set(RecoveryJournal::defaultsKey, std::move(*stored));
    } else {
        defaults_.remove(RecoveryJournal::defaultsKey);
    }
    return defaults_.synchronize();
}

Task<void> LegacySwitchRecovery::recover() {
    if (recovering_) {
        throw RecoveryError(RecoveryError::Case::busy);
    }
    if (!needsRecovery()) {
        co_return;
    }
    const auto journal = journal_.read(*defaults_.object(RecoveryJournal::defaultsKey));
    if (!journal) {
        throw RecoveryError(RecoveryError::Case::invalidJournal);
    }
    // Nothing suspends between the busy check and this line, so a second run on the loop thread
    // cannot slip in.
    const FlagScope recovering(recovering_);
    const std::shared_ptr<LegacySwitchRecoveryBackend> backend = makeBackend_();
    // The exception is held until close() has run, so a failed preparation releases the backend
    // too; then it is rethrown unchanged.
    std::exception_ptr failure;
    try {
        co_await backend->prepare();
        co_await restore(*backend, *journal);
    } catch (...) {
        failure = std::current_exception();
    }
    backend->close();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

Task<void> LegacySwitchRecovery::restore(LegacySwitchRecoveryBackend& backend,
                                         RecoveryJournal::Entries journal) {
    Labels remembered;
    for (const auto& [identifier, label] : journal) {
        remembered.insert(identifier);
    }
    const auto resolved =
        resolve_(backend.availableLabels(), backend.ambiguousLabels(), remembered);
    std::string failures;
    // A copy: entries leave the journal as they are confirmed.
    const RecoveryJournal::Entries entries = journal;
    for (const auto& [identifier, label] : entries) {
        // Outside the try block, so a cancellation ends the run instead of being listed as this
        // entry's failure.
        checkCancellation();
        std::optional<std::string> reason;
        try {
            co_await restoreEntry(backend, identifier, label, resolved);
        } catch (const Error& error) {
            reason = error.localizedDescription(strings_);
        }
        if (reason) {
            failures += (failures.empty() ? "" : "\n") + label + ": " + *reason;
            continue;
        }
        const RecoveryJournal::Entries before = journal;
        journal.erase(identifier);
        // On failure the entry goes back into the journal although its switch is already on. The
        // next run finds the switch on, presses nothing and removes the entry then.
        if (!store(journal)) {
            store(before);
            throw RecoveryError(RecoveryError::Case::persistence);
        }
    }
    // Thrown after every entry has had its turn, with one "label: reason" line for each failure.
    if (!failures.empty()) {
        throw RecoveryError(RecoveryError::Case::remaining, failures);
    }
}

Task<void> LegacySwitchRecovery::restoreEntry(LegacySwitchRecoveryBackend& backend,
                                              const std::string& identifier,
                                              const std::string& label,
                                              const std::map<std::string, std::string>& resolved) {
    const auto found = resolved.find(identifier);
    // The label resolved now must equal the recorded one. If the journal says "Foo" but the
    // application now resolves to "Bar", neither switch is touched.
    if (found == resolved.end() || found->second != label) {
        throw RecoveryError(RecoveryError::Case::identity);
    }
    if (!backend.isAllowed(label)) {
        co_await backend.setAllowed(true, label);
    }
    // Reads the switch afresh, also when it was already on, since the caller drops the journal
    // entry on the strength of this check.
    if (!backend.isAllowed(label)) {
        throw RecoveryError(RecoveryError::Case::unverified);
    }
}

}  // namespace quorvane
