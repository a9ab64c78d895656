#pragma once

// The platform's workspace: running applications, installed applications and their icons.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Image.h"
#include "platform/RunningApplication.h"

namespace quorvane::platform {

class Workspace {
  public:
    virtual ~Workspace() = default;

    // In the system's order. Thread-safe.
    virtual std::vector<RunningApplication> runningApplications() = 0;
    virtual std::optional<RunningApplication> runningApplication(
        std::int32_t processIdentifier) = 0;

    // The location of the installed application with that bundle identifier.
    virtual std::optional<std::string> urlForApplication(std::string_view bundleIdentifier) = 0;
    // The icon the workspace shows for a file.
    virtual Image iconForFile(std::string_view path) = 0;
};

}  // namespace quorvane::platform
