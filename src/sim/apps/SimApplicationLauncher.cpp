/*
 * Answers an open request asynchronously: openURLs posts the work to the world's scheduler and
 * returns the pending result at once. The posted task opens the address under the world's lock and
 * then completes the result.
 */
#include "sim/apps/SimApplicationLauncher.h"

#include "base/AsyncResult.h"
#include "sim/files/SimFileSystem.h"

namespace quorvane::sim {

AsyncResult<std::optional<platform::RunningApplication>> SimApplicationLauncher::openURLs(
    std::vector<std::string> urls, std::string applicationPath,
    platform::OpenConfiguration configuration) {
    auto [result, completer] = makeAsyncResult<std::optional<platform::RunningApplication>>();
    world_.scheduler().post([this, urls = std::move(urls),
                             applicationPath = std::move(applicationPath), configuration,
                             completer = completer] {
        std::optional<platform::RunningApplication> opened;
        {
            auto world = world_.lock();
            const bool settings = SimFileSystem::normal(applicationPath) ==
                                  std::filesystem::path(SystemSettings::bundlePath);
            // Exactly one address is taken. Two addresses, or another application's path, leave
            // the answer none, which is still delivered as a success.
            if (settings && urls.size() == 1) {
                if (const auto pid = world.settings().open(urls.front(), configuration)) {
                    // Relies on the identifier that open answered belonging to a running
                    // application, since the pointer is followed unchecked.
                    opened = world.applications().describe(*world.applications().running(*pid));
                }
            }
        }
        // Completed outside the block above, so this task no longer holds the world's lock when
        // the result is delivered.
        completer.succeed(std::move(opened));
    });
    return std::move(result);
}

}  // namespace quorvane::sim
