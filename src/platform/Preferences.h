#pragma once

// The platform's preferences system. A domain is named by an application identifier, which may
// be the absolute path of a property-list file without its ".plist" extension; the system owns
// that file. Every operation works for the current user on any host.
//
// Values set are held until `synchronize` writes them out (and takes in what others wrote);
// `copyValue` answers from what the system last read or was given.

#include <optional>
#include <string_view>

#include "base/PropertyList.h"

namespace quorvane::platform {

class Preferences {
  public:
    virtual ~Preferences() = default;

    // Sets (or, with no value, removes) the top-level entry `key` of the domain.
    virtual void setValue(std::string_view key, std::optional<PropertyList> value,
                          std::string_view applicationID) = 0;
    // Writes pending changes and reads the domain afresh; false when that failed.
    virtual bool synchronize(std::string_view applicationID) = 0;
    virtual std::optional<PropertyList> copyValue(std::string_view key,
                                                  std::string_view applicationID) = 0;
};

}  // namespace quorvane::platform
