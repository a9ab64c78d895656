#include "sim/files/LoginItemsFile.h"

#include <system_error>

#include "base/PropertyList.h"

namespace quorvane::sim {
namespace {

using platform::LoginItemStatus;

// The file's root dictionary; an empty one when it is missing or damaged.
PropertyList loginItemsRoot(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        return PropertyList(PropertyList::Dictionary{});
    }
    try {
        PropertyList root = PropertyList::readFile(file);
        return root.isDictionary() ? root : PropertyList(PropertyList::Dictionary{});
    } catch (const PropertyListError&) {
        return PropertyList(PropertyList::Dictionary{});
    }
}

}  // namespace

std::optional<LoginItemStatus> LoginItemsFile::status(const std::string& bundleIdentifier) const {
    const PropertyList root = loginItemsRoot(file_);
    const PropertyList* entry = root.find(bundleIdentifier);
    if (!entry || entry->type() != PropertyList::Type::integer) {
        return std::nullopt;
    }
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
    PropertyList root = loginItemsRoot(file_);
    root.dictionary()[bundleIdentifier] = PropertyList(static_cast<std::int64_t>(status));
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path(), error);
    root.writeFile(file_, PropertyList::Format::binary);
}

}  // namespace quorvane::sim
