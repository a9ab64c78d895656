/*
 * Stores one integer status per bundle identifier at the top level of a property list. Both
 * methods read the file anew, so nothing is cached between calls.
 */
#include "sim/files/LoginItemsFile.h"

#include "base/PropertyList.h"

namespace quorvane::sim {
namespace {

using platform::LoginItemStatus;

}  // namespace

std::optional<LoginItemStatus> LoginItemsFile::status(const std::string& bundleIdentifier) const {
    const PropertyList root = file_.read();
    const PropertyList* entry = root.find(bundleIdentifier);
    if (!entry || entry->type() != PropertyList::Type::integer) {
        return std::nullopt;
    }
    // Matching the known values keeps a foreign integer from being cast into a status that does
    // not exist; it reads as none instead.
    switch (entry->integer()) {
        case static_cast<std::int64_t>(LoginItemStatus::notRegistered):
            return LoginItemStatus::notRegistered;
        case static_cast<std::int64_t>(LoginItemStatus::enabled):
            return LoginItemStatus::enabled;
        case static_cast<std::int64_t>(LoginItemStatus::requiresApproval):
            return LoginItemStatus::requiresApproval;
        default:
            return std::nullopt;
    }
}

void LoginItemsFile::record(const std::string& bundleIdentifier, LoginItemStatus status) const {
    PropertyList root = file_.read();
    root.dictionary()[bundleIdentifier] = PropertyList(static_cast<std::int64_t>(status));
    // A write error is passed on to the caller.
    file_.write(root);
}

}  // namespace quorvane::sim
