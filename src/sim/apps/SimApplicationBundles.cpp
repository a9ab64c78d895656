/*
 * Finds a bundle's information by its path, under the world's lock. Applications with a state in
 * the world are asked before the scenario's installed ones, so where both have the same location
 * the former answers.
 */
#include "sim/apps/SimApplicationBundles.h"

#include "sim/files/SimFileSystem.h"

namespace quorvane::sim {
namespace {

// Both sides are normalized, so different spellings of one path can match.
bool sameLocation(std::string_view a, std::string_view b) {
    return SimFileSystem::normal(a) == SimFileSystem::normal(b);
}

}  // namespace

std::optional<platform::BundleInfo> SimApplicationBundles::bundle(std::string_view path) {
    // An empty path names no bundle and is answered before the lock is taken.
    if (path.empty()) {
        return std::nullopt;
    }
    auto world = world_.lock();
    for (const ApplicationState& application : world.applications().all()) {
        if (sameLocation(application.bundlePath, path)) {
            return platform::BundleInfo{
                application.bundleIdentifier,
                {application.info.begin(), application.info.end()},
                {application.localizedInfo.begin(), application.localizedInfo.end()}};
        }
    }
    for (const ScenarioApplication& installed : world.applications().installed()) {
        // An installed application may have no bundle path; it cannot be found by location and is
        // passed over.
        if (installed.bundlePath && sameLocation(*installed.bundlePath, path)) {
            return platform::BundleInfo{
                installed.bundleIdentifier,
                {installed.info.begin(), installed.info.end()},
                {installed.localizedInfo.begin(), installed.localizedInfo.end()}};
        }
    }
    return std::nullopt;
}

}  // namespace quorvane::sim
