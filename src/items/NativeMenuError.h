#pragma once

// Errors of reading, moving and position-table work. The user sees the text of
// "layout.error." + the raw value.

#include <array>
#include <optional>
#include <string_view>

#include "base/Error.h"
#include "base/RawValue.h"

namespace quorvane {

class NativeMenuError : public Error {
  public:
    enum class Case {
        permission,          // not trusted for Accessibility
        inputPermission,     // may not post input events
        anchors,             // anchors missing or invalid, or the geometry changed during a move
        missing,             // an item, its element or a needed peer cannot be found
        fixed,               // the item cannot be moved
        busy,                // another move runs, or a mouse button or modifier key is held
        events,              // synthetic events unavailable, or drag moves not offered here
        unverified,          // a change could not be confirmed, planned or checked
        positionAccess,      // the position table cannot be read, reached or authorised
        positionFormat,      // the position table is not in the expected form
        positionChanged,     // the table changed under a guarded edit, or did not read back
        positionUnverified,  // an applied layout was not confirmed
    };

    static constexpr std::string_view errorDomain = "Quorvane.NativeMenuError";
    static constexpr std::string_view keyPrefix = "layout.error.";

    explicit NativeMenuError(Case which);

    Case which() const { return which_; }
    std::string_view rawValue() const;
    static std::optional<NativeMenuError> fromRawValue(std::string_view raw);

    std::string localizedDescription(const StringTable& strings) const override;

    friend bool operator==(const NativeMenuError& a, const NativeMenuError& b) {
        return a.which_ == b.which_;
    }

  private:
    Case which_;
};

inline const std::array<RawValueEntry<NativeMenuError::Case>, 12>& rawValueTable(
    NativeMenuError::Case) {
    using C = NativeMenuError::Case;
    static constexpr std::array<RawValueEntry<C>, 12> table{{
        {C::permission, "permission"},
        {C::inputPermission, "inputPermission"},
        {C::anchors, "anchors"},
        {C::missing, "missing"},
        {C::fixed, "fixed"},
        {C::busy, "busy"},
        {C::events, "events"},
        {C::unverified, "unverified"},
        {C::positionAccess, "positionAccess"},
        {C::positionFormat, "positionFormat"},
        {C::positionChanged, "positionChanged"},
        {C::positionUnverified, "positionUnverified"},
    }};
    return table;
}

}  // namespace quorvane
