/*
 * Answers questions about the system, the bundle and the process from values given to the world at
 * construction. These are read without the world's mutex, since they are filled in by the
 * constructor's initialiser list. Paths and names are made up from the application name rather
 * than looked up on disk.
 */
#include "sim/SimSystemInfo.h"

namespace quorvane::sim {

platform::OperatingSystemVersion SimSystemInfo::operatingSystemVersion() {
    return world_.version_;
}

std::optional<std::string> SimSystemInfo::mainBundleIdentifier() {
    return world_.bundleIdentifier_;
}

std::optional<std::string> SimSystemInfo::mainBundleInfoValue(std::string_view key) {
    if (key == "CFBundleName" || key == "CFBundleDisplayName") {
        return world_.applicationName_;
    }
    if (key == "CFBundleIdentifier") {
        return world_.bundleIdentifier_;
    }
    // Both version keys give the version the program was built with; an unknown key gives no
    // value.
    if (key == "CFBundleShortVersionString" || key == "CFBundleVersion") {
        return std::string(QUORVANE_VERSION);
    }
    return std::nullopt;
}

std::string SimSystemInfo::mainBundlePath() {
    return "/Applications/" + world_.applicationName_ + ".app";
}

std::string SimSystemInfo::executablePath() {
    return world_.options_.executablePath;
}

std::int32_t SimSystemInfo::processIdentifier() {
    return world_.options_.processIdentifier;
}

std::string SimSystemInfo::processName() {
    return world_.applicationName_;
}

std::vector<std::string> SimSystemInfo::arguments() {
    return world_.options_.arguments;
}

std::vector<std::string> SimSystemInfo::preferredLocalizations() {
    return world_.languages_;
}

Duration SimSystemInfo::systemUptime() {
    // Uptime is the loop clock's time since its epoch, so it follows whatever clock the loop runs
    // on.
    return world_.clock().now().time_since_epoch();
}

}  // namespace quorvane::sim
