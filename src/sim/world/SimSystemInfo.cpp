/*
 * Answers questions about the system and the application's bundle from values the world holds. No
 * lock is taken here, which relies on those values staying fixed after the world is made. Uptime
 * is the exception: it is read from the run loop's clock and counts from that clock's epoch.
 */
#include "sim/world/SimSystemInfo.h"

namespace quorvane::sim {

platform::OperatingSystemVersion SimSystemInfo::operatingSystemVersion() {
    return world_.systemVersion();
}

std::optional<std::string> SimSystemInfo::mainBundleIdentifier() {
    return world_.bundleIdentifier();
}

std::optional<std::string> SimSystemInfo::mainBundleInfoValue(std::string_view key) {
    if (key == "CFBundleName" || key == "CFBundleDisplayName") {
        return world_.applicationName();
    }
    if (key == "CFBundleIdentifier") {
        return world_.bundleIdentifier();
    }
    // Both version keys give the same build-time string; a key not handled here gives nullopt.
    if (key == "CFBundleShortVersionString" || key == "CFBundleVersion") {
        return std::string(QUORVANE_VERSION);
    }
    return std::nullopt;
}

std::string SimSystemInfo::mainBundlePath() {
    // Built from the application's name alone, so it need not contain the executable path, which
    // comes from the options.
    return "/Applications/" + world_.applicationName() + ".app";
}

std::string SimSystemInfo::executablePath() {
    return world_.options().executablePath;
}

std::int32_t SimSystemInfo::processIdentifier() {
    return world_.ownProcessIdentifier();
}

std::string SimSystemInfo::processName() {
    return world_.applicationName();
}

std::vector<std::string> SimSystemInfo::arguments() {
    return world_.options().arguments;
}

std::vector<std::string> SimSystemInfo::preferredLocalizations() {
    return world_.languages();
}

Duration SimSystemInfo::systemUptime() {
    return world_.clock().now().time_since_epoch();
}

}  // namespace quorvane::sim
