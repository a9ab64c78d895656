/*
 * Builds errors from their case and maps them to and from raw values, which also select the text
 * shown to the user.
 */
#include "items/NativeMenuError.h"

#include <string>

#include "base/StringTable.h"

namespace quorvane {

NativeMenuError::NativeMenuError(Case which)
    : Error(std::string(errorDomain), std::string(quorvane::rawValue(which))), which_(which) {}

std::string_view NativeMenuError::rawValue() const {
    return quorvane::rawValue(which_);
}

std::optional<NativeMenuError> NativeMenuError::fromRawValue(std::string_view raw) {
    if (auto which = quorvane::fromRawValue<Case>(raw)) {
        return NativeMenuError(*which);
    }
    return std::nullopt;
}

std::string NativeMenuError::localizedDescription(const StringTable& strings) const {
    // The busy case, for example, looks up "layout.error.busy", so renaming a raw value also
    // changes its text key.
    return strings.text(std::string(keyPrefix) + std::string(rawValue()));
}

}  // namespace quorvane
