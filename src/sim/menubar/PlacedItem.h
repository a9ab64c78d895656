#pragma once

// Where a status item is, as the inspection API reports it.

#include <cstdint>
#include <optional>
#include <string>

#include "base/Geometry.h"

namespace quorvane::sim {

struct PlacedItem {
    std::uint64_t id = 0;
    std::int32_t processIdentifier = 0;
    std::string ownerName;
    std::string key;
    std::string label;
    Rect frame;  // global, top-left origin
    bool onScreen = false;
    bool own = false;
    std::optional<int> screen;  // index of the display that contains its centre
};

}  // namespace quorvane::sim
