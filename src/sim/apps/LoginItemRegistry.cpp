/*
 * Answers registering, unregistering and approval from the scenario's settings and the current
 * status. Each change of status goes through change(), which writes the file before status_.
 * Registering and unregistering reach it through changeOrFail(), which turns a failed write into a
 * LoginItemError.
 */
#include "sim/apps/LoginItemRegistry.h"

#include "base/PropertyList.h"

namespace quorvane::sim {

using platform::LoginItemError;
using platform::LoginItemStatus;

// status_ is read through file_ and bundleIdentifier_, so both must stay declared before it:
// members are initialised in declaration order.
LoginItemRegistry::LoginItemRegistry(const ScenarioLoginItem& scenario, LoginItemsFile file,
                                     std::string bundleIdentifier)
    : scenario_(scenario),
      file_(std::move(file)),
      bundleIdentifier_(std::move(bundleIdentifier)),
      status_(file_.status(bundleIdentifier_).value_or(scenario.status)) {}

void LoginItemRegistry::registerItem() {
    switch (scenario_.registration) {
        case ScenarioLoginItem::Registration::succeeds:
            changeOrFail(LoginItemStatus::enabled);
            return;
        case ScenarioLoginItem::Registration::requiresApproval:
            // An item the user already allowed stays allowed.
            if (status_ != LoginItemStatus::enabled) {
                changeOrFail(LoginItemStatus::requiresApproval);
            }
            return;
        case ScenarioLoginItem::Registration::fails:
            throw LoginItemError("operationNotPermitted", scenario_.failure);
    }
}

void LoginItemRegistry::unregisterItem() {
    // Checked first, so an item that is not registered reports jobNotFound even when the scenario
    // makes unregistering fail.
    if (status_ == LoginItemStatus::notRegistered) {
        throw LoginItemError("jobNotFound", "The specified login item could not be found.");
    }
    if (scenario_.unregistrationFails) {
        throw LoginItemError("operationNotPermitted", scenario_.failure);
    }
    changeOrFail(LoginItemStatus::notRegistered);
}

bool LoginItemRegistry::approve() {
    if (status_ != LoginItemStatus::requiresApproval) {
        return false;
    }
    // Calls change() directly, so a failed write reaches the caller as PropertyListError.
    change(LoginItemStatus::enabled);
    return true;
}

void LoginItemRegistry::change(LoginItemStatus status) {
    // When this throws, the next line is not reached and status_ keeps its old value.
    file_.record(bundleIdentifier_, status);
    status_ = status;
}

void LoginItemRegistry::changeOrFail(LoginItemStatus status) {
    try {
        change(status);
    } catch (const PropertyListError& error) {
        throw LoginItemError("recordFailed",
                             std::string("The login item could not be saved. ") + error.what());
    }
}

}  // namespace quorvane::sim
