#pragma once

// One line of a user script: an action of the simulated user, or a request to show the screen.

#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/Time.h"
#include "sim/UserTarget.h"
#include "sim/input/Keyboard.h"
#include "sim/world/Permissions.h"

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
        screenshot,
        press,
        move,
        release,
        scroll,
        windowScreenshot,
        chooseFile,
        cancelPanel,
        reopen,
        activate,
        grant,
        approveLogin,
        quit,
        crash,
        positions,
        checkUpdates,
        installUpdate,
        dismissUpdate
    };

    Kind kind = Kind::print;
    UserTarget target;
    // Drags: where the button is let go. Drags and moves: in how many steps the pointer gets
    // there, and over how long (none: a step every DesktopUser::stepDuration).
    UserTarget to;
    int steps = 8;
    std::optional<Duration> travelTime;
    // Scrolls: points the content moves up (down when negative).
    double distance = 0;
    Keyboard::Combination key;
    // Menu item titles along submenus (choose), or the one button title (answer).
    std::vector<std::string> titles;
    // Waits.
    Duration duration{};
    // The file the open panel answers (choose-file), or the application to bring forward
    // (activate).
    std::string name;
    // What the user allows in System Settings (grant).
    PrivacyService service = PrivacyService::accessibility;
};

}  // namespace quorvane::sim
