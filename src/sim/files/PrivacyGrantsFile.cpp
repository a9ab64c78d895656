#include "sim/files/PrivacyGrantsFile.h"

#include <algorithm>

#include "base/PropertyList.h"

namespace quorvane::sim {
namespace {

// The service names the real system's privacy database uses.
std::string grantsServiceKey(PrivacyService service) {
    switch (service) {
        case PrivacyService::accessibility:
            return "kTCCServiceAccessibility";
        case PrivacyService::postEvent:
            return "kTCCServicePostEvent";
    }
    return {};
}

constexpr PrivacyService grantableServices[] = {PrivacyService::accessibility,
                                                PrivacyService::postEvent};

bool grantsList(const PropertyList& entry, const std::string& bundleIdentifier) {
    if (entry.type() != PropertyList::Type::array) {
        return false;
    }
    return std::any_of(entry.array().begin(), entry.array().end(), [&](const PropertyList& item) {
        return item.type() == PropertyList::Type::string && item.string() == bundleIdentifier;
    });
}

// The file's root dictionary; an empty one when it is missing or damaged.
PropertyList grantsRoot(const std::filesystem::path& file) {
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

std::set<PrivacyService> PrivacyGrantsFile::granted(const std::string& bundleIdentifier) const {
    const PropertyList root = grantsRoot(file_);
    std::set<PrivacyService> result;
    for (const PrivacyService service : grantableServices) {
        if (const PropertyList* entry = root.find(grantsServiceKey(service));
            entry && grantsList(*entry, bundleIdentifier)) {
            result.insert(service);
        }
    }
    return result;
}

void PrivacyGrantsFile::grant(PrivacyService service, const std::string& bundleIdentifier) const {
    PropertyList root = grantsRoot(file_);
    PropertyList& entry = root.dictionary()[grantsServiceKey(service)];
    if (grantsList(entry, bundleIdentifier)) {
        return;
    }
    if (entry.type() != PropertyList::Type::array) {
        entry = PropertyList(PropertyList::Array{});
    }
    entry.array().push_back(PropertyList(bundleIdentifier));
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path(), error);
    root.writeFile(file_, PropertyList::Format::binary);
}

}  // namespace quorvane::sim
