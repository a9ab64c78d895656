#pragma once

// What the workspace reports of one running application at the moment it is asked.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Image.h"

namespace quorvane::platform {

struct RunningApplication {
    std::int32_t processIdentifier = 0;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> localizedName;
    std::optional<std::string> bundleURL;      // file path of the application bundle
    std::optional<std::string> executableURL;  // file path of its executable
    // As the system's dates give it: seconds since 1970.
    std::optional<double> launchDate;
    bool isHidden = false;
    bool isActive = false;
    bool isTerminated = false;
    std::optional<Image> icon;
};

}  // namespace quorvane::platform
