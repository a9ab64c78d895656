#pragma once

// What a scenario says about this application's login item: its status when the desktop starts
// (unless the system recorded one on an earlier run over the same home), and what asking the
// system to register or unregister it does.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/LoginItems.h"

namespace quorvane::sim {

struct ScenarioLoginItem {
    enum class Registration {
        succeeds,          // it is enabled at once
        requiresApproval,  // it waits until the user switches it on in System Settings
        fails,             // the system refuses with `failure`
    };

    platform::LoginItemStatus status = platform::LoginItemStatus::notRegistered;
    Registration registration = Registration::succeeds;
    // Whether unregistering is refused with `failure`.
    bool unregistrationFails = false;
    std::string failure = "The operation couldn\u2019t be completed. Operation not permitted";

    // Throws ScenarioError.
    static ScenarioLoginItem read(const nlohmann::json& value, const std::string& where);
};

}  // namespace quorvane::sim
