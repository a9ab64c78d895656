/*
 * Starts this program a second time as the watcher of a hidden instance and holds the pipe that
 * controls it. The constructor checks the instance, makes one pipe for each direction, launches
 * the child with both process identifiers and the launch time, and returns once waitUntilWatching
 * has read the ready byte. release, also called by the destructor, writes the release byte and
 * closes the pipe.
 */
#include "visibility/SettingsLifetime.h"

#include <filesystem>

#include "visibility/BackendError.h"
#include "visibility/SettingsApplication.h"
#include "visibility/WatcherArguments.h"

namespace quorvane {
namespace {

using platform::Processes;

bool isHiddenSettingsInstance(const platform::RunningApplication& application) {
    // The constructor dereferences the launch date later without another test, so it must be
    // present here.
    if (!application.launchDate || !application.bundleURL) {
        return false;
    }
    std::string path = std::filesystem::path(*application.bundleURL).lexically_normal().string();
    // Normalizing keeps a trailing slash, as in "/System/Applications/System Settings.app/", which
    // would not equal the expected path.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path == settingsApplication::bundlePath &&
           application.bundleIdentifier == settingsApplication::bundleIdentifier &&
           application.isHidden && !application.isActive;
}

}  // namespace

SettingsLifetime::SettingsLifetime(const platform::RunningApplication& application,
                                   Services services)
    : services_(services) {
    Processes& processes = services_.processes;
    const std::string executable = services_.systemInfo.executablePath();
    if (!isHiddenSettingsInstance(application) || executable.empty()) {
        throw BackendError(BackendError::Case::launch);
    }
    const platform::PipeDescriptors input = processes.makePipe();
    platform::PipeDescriptors ready;
    try {
        ready = processes.makePipe();
    } catch (...) {
        processes.closeDescriptor(input.read);
        processes.closeDescriptor(input.write);
        throw;
    }
    auto closeAll = [&processes, &input, &ready] {
        for (const int descriptor : {input.read, input.write, ready.read, ready.write}) {
            processes.closeDescriptor(descriptor);
        }
    };
    // Without close-on-exec the watcher would inherit this write end and keep its own input open,
    // so it would see no end of file when this process dies. Without the other setting, writing to
    // a watcher that has exited would raise a signal here.
    if (!processes.setNoSigPipe(input.write) || !processes.setCloseOnExec(input.write)) {
        closeAll();
        throw BackendError(BackendError::Case::launch);
    }
    platform::ChildProcessRequest request;
    request.executable = executable;
    request.arguments = {std::string(settingsApplication::watcherArgument),
                         std::to_string(processes.processIdentifier()),
                         std::to_string(application.processIdentifier),
                         WatcherArguments::formatLaunchTime(*application.launchDate)};
    request.standardInput = input.read;
    request.standardOutput = ready.write;
    try {
        process_ = processes.launch(request);
    } catch (...) {
        // A constructor that throws runs no destructor, so the descriptors are closed by hand.
        closeAll();
        throw;
    }
    input_ = input.write;
    // The child has its own copies of these ends. Keeping ready.write open here would hide the end
    // of file of a watcher that exits early, and the wait would run its full time.
    processes.closeDescriptor(input.read);
    processes.closeDescriptor(ready.write);
    waitUntilWatching(ready.read);
}

void SettingsLifetime::waitUntilWatching(int ready) {
    Processes& processes = services_.processes;
    std::uint8_t byte = 0;
    bool watching = false;
    if (processes.waitReadable(ready, settingsApplication::readyTimeout) ==
        platform::WaitOutcome::readable) {
        platform::IoResult read;
        do {
            read = processes.read(ready, {&byte, 1});
        } while (read.interrupted());
        watching = !read.failed() && read.count == 1 && byte == settingsApplication::readyByte;
    }
    if (!watching) {
        // Releasing comes before closing the ready pipe, so a slow watcher that finds its output
        // broken already has the release byte waiting. It also closes input_, which the destructor
        // will not do once the constructor throws.
        release();
    }
    processes.closeDescriptor(ready);
    if (!watching) {
        throw BackendError(BackendError::Case::launch);
    }
}

SettingsLifetime::~SettingsLifetime() {
    release();
}

void SettingsLifetime::release() {
    if (released_) {
        return;
    }
    released_ = true;
    Processes& processes = services_.processes;
    const std::uint8_t byte = settingsApplication::releaseByte;
    // Retries interruptions alone; another failure is ignored, and the closing below still
    // follows. A byte already written stays readable after the close, so the watcher reads it
    // before end of file.
    while (processes.write(input_, {&byte, 1}).interrupted()) {
    }
    processes.closeDescriptor(input_);
    input_ = -1;
}

}  // namespace quorvane
