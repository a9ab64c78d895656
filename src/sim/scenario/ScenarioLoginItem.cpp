/*
 * Reads a login item from its JSON object, turning words into enum values and a flag. `read`
 * refuses unknown keys first, then lets `optionalField` overwrite only the fields that are given,
 * each through a small converter that takes the value and its path.
 */
#include "sim/scenario/ScenarioLoginItem.h"

#include "sim/scenario/ScenarioJson.h"

namespace quorvane::sim {
namespace {

using namespace scenarioJson;
using platform::LoginItemStatus;

// The words are matched exactly, case included. `fail` does not return, so the function needs no
// value after it.
LoginItemStatus loginStatus(const Json& value, const std::string& where) {
    const std::string name = text(value, where);
    if (name == "notRegistered") {
        return LoginItemStatus::notRegistered;
    }
    if (name == "enabled") {
        return LoginItemStatus::enabled;
    }
    if (name == "requiresApproval") {
        return LoginItemStatus::requiresApproval;
    }
    fail(where, "expected \"notRegistered\", \"enabled\" or \"requiresApproval\"");
}

// "requiresApproval" is a word here and in `loginStatus` as well, but stands for a value of a
// different enum.
ScenarioLoginItem::Registration loginRegistration(const Json& value, const std::string& where) {
    const std::string name = text(value, where);
    if (name == "succeeds") {
        return ScenarioLoginItem::Registration::succeeds;
    }
    if (name == "requiresApproval") {
        return ScenarioLoginItem::Registration::requiresApproval;
    }
    if (name == "fails") {
        return ScenarioLoginItem::Registration::fails;
    }
    fail(where, "expected \"succeeds\", \"requiresApproval\" or \"fails\"");
}

bool loginUnregistrationFails(const Json& value, const std::string& where) {
    const std::string name = text(value, where);
    if (name == "succeeds" || name == "fails") {
        // Only the two known words get here, so false means "succeeds" and nothing else.
        return name == "fails";
    }
    fail(where, "expected \"succeeds\" or \"fails\"");
}

}  // namespace

ScenarioLoginItem ScenarioLoginItem::read(const Json& value, const std::string& where) {
    checkKeys(value, where, {"status", "registration", "unregistration", "failure"});
    // Starts from the defaults in the header, so an empty object gives exactly those.
    ScenarioLoginItem result;
    optionalField(value, "status", where, result.status, loginStatus);
    optionalField(value, "registration", where, result.registration, loginRegistration);
    optionalField(value, "unregistration", where, result.unregistrationFails,
                  loginUnregistrationFails);
    // Taken whether or not registration or unregistration is set to fail; the fields are not
    // checked against each other.
    optionalField(value, "failure", where, result.failure, text);
    return result;
}

}  // namespace quorvane::sim
