#pragma once

// Errors of the legacy switch recovery. The user sees the text of "legacyRecovery." + the raw
// value; `remaining` adds, after two line breaks, one line per entry that could not be restored.

#include <array>
#include <string>
#include <string_view>

#include "base/Error.h"
#include "base/RawValue.h"

namespace quorvane {

class RecoveryError : public Error {
  public:
    enum class Case {
        busy,            // a run is in progress
        invalidJournal,  // the journal is not a valid dictionary of texts; nothing was changed
        identity,        // the entry's label cannot be tied to its application with certainty
        unverified,      // the switch is still off after it was turned on
        persistence,     // the shortened journal could not be saved
        remaining,       // some entries could not be restored (see details())
    };

    static constexpr std::string_view errorDomain = "Quorvane.LegacySwitchRecovery";
    static constexpr std::string_view keyPrefix = "legacyRecovery.";

    explicit RecoveryError(Case which, std::string details = {});

    Case which() const { return which_; }
    std::string_view rawValue() const;
    // For `remaining`: the failed entries, one per line.
    const std::string& details() const { return details_; }

    std::string localizedDescription(const StringTable& strings) const override;

  private:
    Case which_;
    std::string details_;
};

inline const std::array<RawValueEntry<RecoveryError::Case>, 6>& rawValueTable(RecoveryError::Case) {
    using C = RecoveryError::Case;
    static constexpr std::array<RawValueEntry<C>, 6> table{{
        {C::busy, "busy"},
        {C::invalidJournal, "invalidJournal"},
        {C::identity, "identity"},
        {C::unverified, "unverified"},
        {C::persistence, "persistence"},
        {C::remaining, "remaining"},
    }};
    return table;
}

}  // namespace quorvane
