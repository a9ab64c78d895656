/*
 * Reads a scenario's update settings from JSON: read() first checks the keys, then converts each
 * value through a small reader that is also given the value's place for its error message.
 */
#include "sim/scenario/ScenarioUpdates.h"

#include "sim/scenario/Scenario.h"
#include "sim/scenario/ScenarioJson.h"

namespace quorvane::sim {
namespace {

using namespace scenarioJson;

double updateSeconds(const Json& value, const std::string& where) {
    return numberInRange(value, where, 0, ScenarioLimits::duration, "seconds");
}

// An empty text is refused because a set `available` means that an update is offered; leaving the
// key out is how a scenario says there is none.
std::string announcedVersion(const Json& value, const std::string& where) {
    std::string version = text(value, where);
    if (version.empty()) {
        fail(where, "expected a version, not an empty text");
    }
    return version;
}

}  // namespace

ScenarioUpdates ScenarioUpdates::read(const Json& value, const std::string& where) {
    checkKeys(value, where,
              {"available", "scheduledCheckAfter", "checkDuration", "automaticChecks",
               "automaticDownloads", "allowsAutomaticUpdates"});
    ScenarioUpdates result;
    // These two are assigned only when their key is present, so a missing key leaves the optional
    // empty, which is not the same as 0 seconds.
    if (const Json* available = member(value, "available")) {
        result.available = announcedVersion(*available, at(where, "available"));
    }
    if (const Json* after = member(value, "scheduledCheckAfter")) {
        result.scheduledCheckAfter = updateSeconds(*after, at(where, "scheduledCheckAfter"));
    }
    optionalField(value, "checkDuration", where, result.checkDuration, updateSeconds);
    optionalField(value, "automaticChecks", where, result.automaticChecks, boolean);
    optionalField(value, "automaticDownloads", where, result.automaticDownloads, boolean);
    optionalField(value, "allowsAutomaticUpdates", where, result.allowsAutomaticUpdates, boolean);
    return result;
}

}  // namespace quorvane::sim
