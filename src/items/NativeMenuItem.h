#pragma once

// One menu bar extra of another application as seen in one reading of the menu bar.

#include <cstdint>
#include <optional>
#include <string>

#include "base/Geometry.h"
#include "items/NativeMenuSection.h"

namespace quorvane {

struct NativeMenuItem {
    // A random UUID the reader keeps for as long as it sees the same element; or, for items the
    // shelf makes up from position-table entries, "saved-" + process identifier + "-" + key.
    std::string id;
    std::int32_t processID = 0;
    std::optional<std::string> bundleIdentifier;
    std::string appName;
    std::string title;
    std::optional<std::string> accessibilityIdentifier;
    Rect frame;  // global points, top-left origin
    NativeMenuSection section = NativeMenuSection::otherDisplay;
    bool isMovable = true;
    std::optional<std::string> executableName;

    friend bool operator==(const NativeMenuItem&, const NativeMenuItem&) = default;
};

// A running application that may own extras (the reader's own record).
struct NativeMenuApplication {
    std::int32_t pid = 0;
    std::optional<std::string> bundle;
    std::string name;  // localised name, else bundle identifier, else decimal pid
    std::optional<std::string> executableName;

    friend bool operator==(const NativeMenuApplication&, const NativeMenuApplication&) = default;
};

}  // namespace quorvane
