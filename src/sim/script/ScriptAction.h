#pragma once

// One line of a user script: an action of the simulated user, or a request to show the screen.

#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/Time.h"
#include "sim/UserTarget.h"
#include "sim/input/Keyboard.h"

namespace quorvane::sim {

struct ScriptAction {
    enum class Kind {
        click,
        rightClick,
        commandClick,
        drag,
        commandDrag,
        key,
        choose,
        answer,
        wait,
        print,
        screenshot
    };

    Kind kind = Kind::print;
    UserTarget target;
    // Drags: where the button is let go, and in how many moves it gets there.
    UserTarget to;
    int steps = 8;
    Keyboard::Combination key;
    // Menu item titles along submenus (choose), or the one button title (answer).
    std::vector<std::string> titles;
    Duration duration{};
};

}  // namespace quorvane::sim
