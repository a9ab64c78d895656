/*
 * Maps each privacy service to an array of bundle identifiers in a property list. Both methods
 * share the key names and the membership test, so what one records the other finds.
 */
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

// A service left out here would never be reported as granted, even with a grant in the file.
constexpr PrivacyService grantableServices[] = {PrivacyService::accessibility,
                                                PrivacyService::postEvent};

// Items that are not strings are passed over, so one bad item does not hide the grants beside it.
bool grantsList(const PropertyList& entry, const std::string& bundleIdentifier) {
    if (entry.type() != PropertyList::Type::array) {
        return false;
    }
    return std::any_of(entry.array().begin(), entry.array().end(), [&](const PropertyList& item) {
        return item.type() == PropertyList::Type::string && item.string() == bundleIdentifier;
    });
}

}  // namespace

std::set<PrivacyService> PrivacyGrantsFile::granted(const std::string& bundleIdentifier) const {
    const PropertyList root = file_.read();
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
    PropertyList root = file_.read();
    PropertyList& entry = root.dictionary()[grantsServiceKey(service)];
    if (grantsList(entry, bundleIdentifier)) {
        // Already granted: the file is not written again and the identifier stays in the list
        // once.
        return;
    }
    // An entry of another type is replaced by an empty array, because the append below needs one.
    // Other services keep their entries.
    if (entry.type() != PropertyList::Type::array) {
        entry = PropertyList(PropertyList::Array{});
    }
    entry.array().push_back(PropertyList(bundleIdentifier));
    file_.write(root);
}

}  // namespace quorvane::sim
