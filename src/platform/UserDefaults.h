#pragma once

// The application's own user defaults: a persistent dictionary of property-list values.
// Changes are kept in memory at once and reach the disk by `synchronize`, which can fail.

#include <optional>
#include <string_view>

#include "base/PropertyList.h"

namespace quorvane::platform {

class UserDefaults {
  public:
    virtual ~UserDefaults() = default;

    virtual std::optional<PropertyList> object(std::string_view key) = 0;
    // The value under `key` when it is data, a dictionary or a Boolean; none otherwise.
    virtual std::optional<PropertyList::Data> data(std::string_view key) = 0;
    virtual std::optional<PropertyList::Dictionary> dictionary(std::string_view key) = 0;
    // False when the key is absent or holds no Boolean or number; a number answers whether it
    // is non-zero.
    virtual bool boolean(std::string_view key) = 0;

    virtual void set(std::string_view key, PropertyList value) = 0;
    virtual void remove(std::string_view key) = 0;
    // Writes the defaults to disk; false when that failed.
    virtual bool synchronize() = 0;
};

}  // namespace quorvane::platform
