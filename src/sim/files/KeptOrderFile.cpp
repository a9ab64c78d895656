/*
 * Keeps the status item order as an array of strings under one key of a property list. Reading is
 * all or nothing, and writing replaces that entry within the contents just read.
 */
#include "sim/files/KeptOrderFile.h"

#include <set>

#include "base/PropertyList.h"

namespace quorvane::sim {
namespace {

constexpr std::string_view keptOrderKey = "StatusItemOrder";

}  // namespace

std::optional<std::vector<std::string>> KeptOrderFile::read() const {
    const PropertyList root = file_.read();
    const PropertyList* entry = root.find(keptOrderKey);
    if (!entry || entry->type() != PropertyList::Type::array) {
        return std::nullopt;
    }
    std::vector<std::string> keys;
    std::set<std::string, std::less<>> seen;
    for (const PropertyList& key : entry->array()) {
        // A key twice would have two places; such a record is not the system's.
        if (key.type() != PropertyList::Type::string || !seen.insert(key.string()).second) {
            // One bad entry discards everything: a, b, a answers none, not a, b.
            return std::nullopt;
        }
        keys.push_back(key.string());
    }
    return keys;
}

void KeptOrderFile::write(const std::vector<std::string>& keys) const {
    // Starting from the file's present contents is what keeps its other entries.
    PropertyList root = file_.read();
    PropertyList::Array entry;
    for (const std::string& key : keys) {
        entry.push_back(PropertyList(key));
    }
    root.dictionary()[std::string(keptOrderKey)] = PropertyList(std::move(entry));
    try {
        file_.write(root);
    } catch (const PropertyListError&) {
        // The order still holds in memory.
    }
}

}  // namespace quorvane::sim
