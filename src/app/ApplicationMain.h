#pragma once

// The application's process entry, once the watcher has declined the process: the application
// delegate made and installed, then the application run.
//
// Main thread only.

#include <memory>

#include "app/AppDelegate.h"
#include "base/RunLoop.h"
#include "base/StringTable.h"
#include "platform/Platform.h"

namespace quorvane {

struct ApplicationServices {
    RunLoop& loop;
    platform::Platform& platform;
    const StringTable& strings;
};

// Makes the delegate and installs it: the shared application's delegate, accessory activation
// policy.
std::shared_ptr<AppDelegate> installApplication(ApplicationServices services);

// The application's process entry once the watcher has declined the process: installApplication,
// then the application's run() (which tells the delegate it finished launching and runs the
// event loop). Answers the exit status, 0.
int runApplication(ApplicationServices services);

}  // namespace quorvane
