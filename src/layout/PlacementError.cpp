/*
 * Builds the planners' error and the text a user reads for it.
 */
#include "layout/PlacementError.h"

#include "base/StringTable.h"

namespace quorvane {

// The base copies `key` before the move.
PlacementError::PlacementError(std::string key, std::string name)
    : Error(errorDomain, key), key_(std::move(key)), name_(std::move(name)) {}

std::string PlacementError::localizedDescription(const StringTable& strings) const {
    return strings.format("layout.plan." + key_, {name_});
}

}  // namespace quorvane
