/*
 * Ties each case to its raw value, which is passed to the base class with the domain and also
 * completes the string table key; details reach the description for `remaining` alone.
 */
#include "visibility/RecoveryError.h"

#include "base/StringTable.h"

namespace quorvane {

RecoveryError::RecoveryError(Case which, std::string details)
    : Error(std::string(errorDomain), std::string(quorvane::rawValue(which))),
      which_(which),
      details_(std::move(details)) {}

std::string_view RecoveryError::rawValue() const {
    return quorvane::rawValue(which_);
}

std::string RecoveryError::localizedDescription(const StringTable& strings) const {
    std::string text = strings.text(std::string(keyPrefix) + std::string(rawValue()));
    if (which_ == Case::remaining) {
        text += "\n\n" + details_;
    }
    return text;
}

}  // namespace quorvane
