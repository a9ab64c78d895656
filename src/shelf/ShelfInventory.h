#pragma once

// Which items the shelf lists: the items of the last full reading whose applications still run,
// completed from the position table (27.0.0 and later) with "remembered" items for the entries
// of running applications that the reading did not see, and the hidden ones among them in the
// menu bar's order. Pure: everything comes in as values.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "items/NativeMenuItem.h"
#include "layout/PositionAnchors.h"
#include "platform/RunningApplication.h"

namespace quorvane {

struct ShelfInventory {
    // Every listed candidate, and the hidden ones in order.
    std::vector<NativeMenuItem> all;
    std::vector<NativeMenuItem> hidden;

    struct Inputs {
        std::vector<NativeMenuItem> observed;
        // In the workspace's order.
        std::vector<platform::RunningApplication> applications;
        // The position table; none before 27.0.0 or when it cannot be read.
        std::optional<PositionTable> positions;
        std::set<std::string> ownerNames;
        std::optional<std::string> mainBundleIdentifier;
    };

    static ShelfInventory make(const Inputs& inputs);

    // "saved-" + process identifier + "-" + key.
    static std::string rememberedIdentifier(std::int32_t pid, const std::string& key);
};

}  // namespace quorvane
