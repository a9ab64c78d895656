#pragma once

// The system's login item service for the main application: whether it opens at login, and
// registering or unregistering it. Registration may need the user's approval in System
// Settings, which the service can open at its Login Items.
//
// Main thread only.

#include <string>
#include <utility>

#include "base/Error.h"

namespace quorvane::platform {

// Status values as the service reports them.
enum class LoginItemStatus { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

// A failed registration or unregistration, with the service's own description.
class LoginItemError : public Error {
  public:
    LoginItemError(std::string code, std::string description)
        : Error("Quorvane.LoginItems", std::move(code)), description_(std::move(description)) {}

    std::string localizedDescription(const StringTable&) const override { return description_; }

  private:
    std::string description_;
};

class LoginItems {
  public:
    virtual ~LoginItems() = default;

    virtual LoginItemStatus status() = 0;
    // Throw LoginItemError.
    virtual void registerMainApplication() = 0;
    virtual void unregisterMainApplication() = 0;
    virtual void openSystemSettingsLoginItems() = 0;
};

}  // namespace quorvane::platform
