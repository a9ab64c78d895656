/*
 * Answers both kinds of request through a result that a task posted to the world's scheduler
 * completes later. Addresses are handed to the world's settings under its lock; an application is
 * opened only if its path is this application's own bundle, and without that lock, because the
 * instance launcher may be called. A request that matches neither case still completes, with none
 * as its answer.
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
            // The lock ends with this block, so the result is completed after the world has been
            // released.
            auto world = world_.lock();
            const bool settings = SimFileSystem::normal(applicationPath) ==
                                  std::filesystem::path(SystemSettings::bundlePath);
            // Exactly one address is accepted: with an empty list front() would be undefined, and
            // two or more open nothing.
            if (settings && urls.size() == 1) {
                if (const auto pid = world.settings().open(urls.front(), configuration)) {
                    opened = world.applications().describe(*world.applications().running(*pid));
                }
            }
        }
        completer.succeed(std::move(opened));
    });
    return std::move(result);
}

AsyncResult<std::optional<platform::RunningApplication>> SimApplicationLauncher::openApplication(
    std::string applicationPath, platform::OpenConfiguration configuration) {
    auto [result, completer] = makeAsyncResult<std::optional<platform::RunningApplication>>();
    world_.scheduler().post([this, applicationPath = std::move(applicationPath),
                             configuration = std::move(configuration), completer = completer] {
        std::optional<platform::RunningApplication> opened;
        if (isOwnBundle(applicationPath)) {
            opened = openOwnBundle(configuration);
        }
        completer.succeed(std::move(opened));
    });
    return std::move(result);
}

bool SimApplicationLauncher::isOwnBundle(const std::string& applicationPath) {
    return SimFileSystem::normal(applicationPath) ==
           SimFileSystem::normal(systemInfo_.mainBundlePath());
}

std::optional<platform::RunningApplication> SimApplicationLauncher::openOwnBundle(
    const platform::OpenConfiguration& configuration) {
    // The system brings the running instance forward unless asked for another one.
    if (!configuration.createsNewApplicationInstance) {
        return ownInstance(systemInfo_.processIdentifier());
    }
    // The launcher is empty unless one was given at construction, and calling an empty
    // std::function throws; the request is answered with none instead.
    if (!instanceLauncher_) {
        return std::nullopt;
    }
    if (const auto pid = instanceLauncher_(configuration.arguments)) {
        return ownInstance(*pid);
    }
    return std::nullopt;
}

// Instances share one bundle, so only the process identifier tells them apart here. The fields not
// set, such as launchDate, keep their defaults.
platform::RunningApplication SimApplicationLauncher::ownInstance(std::int32_t processIdentifier) {
    platform::RunningApplication application;
    application.processIdentifier = processIdentifier;
    application.bundleIdentifier = systemInfo_.mainBundleIdentifier();
    application.localizedName = systemInfo_.mainBundleInfoValue("CFBundleName");
    application.bundleURL = systemInfo_.mainBundlePath();
    return application;
}

}  // namespace quorvane::sim
