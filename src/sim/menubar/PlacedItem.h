#pragma once

// Where a status item is, as the inspection API reports it.

#include <cstdint>
#include <optional>
#include <string>

#include "base/Geometry.h"
#include "platform/Image.h"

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
    // What it shows, for pictures: an extra's title and symbol, this application's image.
    std::optional<std::string> title;
    std::optional<std::string> symbol;
    std::optional<platform::Image> image;
};

}  // namespace quorvane::sim
