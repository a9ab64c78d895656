#pragma once

// Ownership of a hidden System Settings instance that this application started: for as long
// as it is owned, a watcher process (this program in its watcher mode) guards it, so that when
// this application quits or crashes without releasing it, the instance is ended, unless the
// user has brought it forward meanwhile (see SettingsWatcher).
//
// The watcher's standard input is a pipe whose write end only this object holds: one byte on
// it releases the watcher; end of file (this process gone) makes it act. Its standard output
// is a pipe on which it reports, with one byte, that it watches.
//
// Loop thread. Creating one blocks the thread for at most the ready timeout (2 s).

#include <cstdint>

#include "platform/Processes.h"
#include "platform/RunningApplication.h"
#include "platform/SystemInfo.h"
#include "visibility/SettingsWatcher.h"

namespace quorvane {

class SettingsLifetime {
  public:
    struct Services {
        platform::Processes& processes;
        platform::SystemInfo& systemInfo;
    };

    // Takes ownership of the instance and starts its watcher. Throws BackendError `launch`
    // (the instance is not a hidden, inactive Settings instance, or the watcher did not report
    // that it watches) or the platform's ProcessError (the watcher could not be started).
    SettingsLifetime(const platform::RunningApplication& application, Services services);
    SettingsLifetime(const SettingsLifetime&) = delete;
    SettingsLifetime& operator=(const SettingsLifetime&) = delete;
    // Releases the watcher when that has not happened.
    ~SettingsLifetime();

    // The process entry's first step: when the arguments ask for the watcher, runs it to its
    // end and answers how it ended (the process then ends); none otherwise, having done nothing.
    static std::optional<SettingsWatcher::Outcome> runWatcherIfRequested(
        std::span<const std::string_view> arguments, SettingsWatcher::Services services) {
        return SettingsWatcher::runIfRequested(arguments, services);
    }

    // Tells the watcher to stand down without ending anything. Idempotent.
    void release();
    bool isReleased() const { return released_; }
    std::int32_t watcherProcessIdentifier() const { return process_; }

  private:
    void waitUntilWatching(int ready);

    Services services_;
    int input_ = -1;  // the write end of the watcher's standard input
    std::int32_t process_ = 0;
    bool released_ = false;
};

}  // namespace quorvane
