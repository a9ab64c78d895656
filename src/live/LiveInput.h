#pragma once

// What a person did in a live window, in the simulated desktop's terms: points are global
// (top-left origin, in points of the simulated display), keys are named as sim::Keyboard names
// them.

#include <optional>
#include <string>

#include "base/Geometry.h"
#include "platform/InputEvents.h"
#include "sim/input/ApplicationPort.h"

namespace quorvane::live {

struct LiveInput {
    enum class Kind { move, press, release, scroll, key, close };

    Kind kind = Kind::move;
    Point point{};
    platform::MouseButton button = platform::MouseButton::left;
    platform::EventFlags flags = 0;
    sim::ScrollDelta scroll{};
    // For a key: the combination as sim::Keyboard::combination reads it ("shift+command+q").
    std::string key;
};

}  // namespace quorvane::live
