#pragma once

// What a scenario says about the software-update service: the version its feed announces, when
// the first scheduled check comes due, and the settings that hold until the user changes them.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace quorvane::sim {

struct ScenarioUpdates {
    // The version the feed offers; none: there is no update.
    std::optional<std::string> available;
    // Seconds after the updater starts until its scheduled check; none: no check is scheduled.
    std::optional<double> scheduledCheckAfter;
    // Seconds the feed takes to answer a check.
    double checkDuration = 1;
    bool automaticChecks = true;
    bool automaticDownloads = false;
    bool allowsAutomaticUpdates = true;

    // Throws ScenarioError.
    static ScenarioUpdates read(const nlohmann::json& value, const std::string& where);
};

}  // namespace quorvane::sim
