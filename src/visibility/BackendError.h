#pragma once

// Errors of driving the Menu Bar pane of System Settings. The user sees the text of
// "visibility.error." + the raw value, or, when the string table lacks it, the built-in
// default: Chinese when the table's localisation is a Chinese one, else English.

#include <array>
#include <optional>
#include <string_view>

#include "base/Error.h"
#include "base/RawValue.h"

namespace quorvane {

class BackendError : public Error {
  public:
    enum class Case {
        permission,   // not trusted for Accessibility
        notPrepared,  // no hidden instance of our own
        takenOver,    // the user brought the instance forward
        launch,       // no independent hidden instance could be made
        structure,    // the switches could not be told apart in the pane
        ambiguous,    // the label is on more than one switch
        missing,      // no switch has the label
        unreadable,   // the switch's state cannot be read, or it is disabled
        unverified,   // a pressed switch did not show the wanted state in time
        busy,         // a change or a preparation runs
        cancelled,    // the operation was superseded or cancelled
    };

    static constexpr std::string_view errorDomain = "Quorvane.AppVisibilityBackend";
    static constexpr std::string_view keyPrefix = "visibility.error.";

    explicit BackendError(Case which);

    Case which() const { return which_; }
    std::string_view rawValue() const;

    std::string localizedDescription(const StringTable& strings) const override;
    // The built-in text, for a localisation such as "en" or "zh-Hans".
    std::string_view defaultText(std::string_view localization) const;

    friend bool operator==(const BackendError& a, const BackendError& b) {
        return a.which_ == b.which_;
    }

  private:
    Case which_;
};

inline const std::array<RawValueEntry<BackendError::Case>, 11>& rawValueTable(BackendError::Case) {
    using C = BackendError::Case;
    static constexpr std::array<RawValueEntry<C>, 11> table{{
        {C::permission, "permission"},
        {C::notPrepared, "notPrepared"},
        {C::takenOver, "takenOver"},
        {C::launch, "launch"},
        {C::structure, "structure"},
        {C::ambiguous, "ambiguous"},
        {C::missing, "missing"},
        {C::unreadable, "unreadable"},
        {C::unverified, "unverified"},
        {C::busy, "busy"},
        {C::cancelled, "cancelled"},
    }};
    return table;
}

}  // namespace quorvane
