#pragma once

// Items and tables for the position planning tests.

#include <optional>
#include <set>
#include <string>

#include "base/StringTable.h"
#include "items/NativeMenuItem.h"
#include "layout/PositionPlan.h"
#include "support/TestApplication.h"

namespace quorvane::test {

inline const std::string appBundle = "com.quorvane.Quorvane";
inline const std::set<std::string> ownerNames = {appBundle, "Quorvane"};
inline const std::string boundaryKey = "status:" + appBundle + "::Boundary";
inline const std::string toggleKey = "status:" + appBundle + "::Toggle";

// An extra of another application, 20 points wide at `x` in the menu bar row.
inline NativeMenuItem extra(std::string id, std::optional<std::string> bundle,
                            std::optional<std::string> axid, double x, NativeMenuSection section,
                            std::string appName = {}) {
    NativeMenuItem item;
    item.id = std::move(id);
    // Derived from the bundle, so items of one bundle share a process ID between 100 and 30099. It
    // must be computed before the bundle is moved from below.
    item.processID =
        static_cast<std::int32_t>(std::hash<std::string>{}(bundle.value_or("")) % 30000) + 100;
    item.bundleIdentifier = std::move(bundle);
    item.appName = appName.empty() ? item.bundleIdentifier.value_or(item.id) : std::move(appName);
    item.title = item.id;
    item.accessibilityIdentifier = std::move(axid);
    item.frame = Rect(x, 0, 20, 24);
    item.section = section;
    return item;
}

}  // namespace quorvane::test
