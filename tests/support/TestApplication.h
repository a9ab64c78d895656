// What the tests know of the application they run as on a simulated desktop: its process
// identifier there, and its English texts.

#pragma once

#include <cstdint>
#include <filesystem>

#include "base/StringTable.h"

namespace quorvane::test {

inline constexpr std::int32_t ownPid = 4242;

inline StringTable englishStrings() {
    return StringTable::load(std::filesystem::path(QUORVANE_RESOURCE_DIR) / "strings", {"en"});
}

}  // namespace quorvane::test
