#pragma once

// Opening an application, or addresses with it, under an open configuration (the workspace's
// `openApplicationAtURL:configuration:completionHandler:` and
// `openURLs:withApplicationAtURL:configuration:completionHandler:`).
//
// Call on the main thread from a task; the answer arrives on the main loop.

#include <optional>
#include <string>
#include <vector>

#include "base/AsyncResult.h"
#include "platform/RunningApplication.h"

namespace quorvane::platform {

struct OpenConfiguration {
    bool activates = true;
    // The application is hidden once it has launched.
    bool hides = false;
    // A new instance even when the application runs already.
    bool createsNewApplicationInstance = false;
    bool addsToRecentItems = true;
    // The command-line arguments a newly launched instance gets.
    std::vector<std::string> arguments = {};
};

class ApplicationLauncher {
  public:
    virtual ~ApplicationLauncher() = default;

    // The application that opened the addresses; none when it could not be opened.
    virtual AsyncResult<std::optional<RunningApplication>> openURLs(
        std::vector<std::string> urls, std::string applicationPath,
        OpenConfiguration configuration) = 0;
    // The application that was opened (or was already running); none when it could not be
    // opened.
    virtual AsyncResult<std::optional<RunningApplication>> openApplication(
        std::string applicationPath, OpenConfiguration configuration) = 0;
};

}  // namespace quorvane::platform
