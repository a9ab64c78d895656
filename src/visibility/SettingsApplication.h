#pragma once

// What the system relies on about System Settings: where it is installed, its identity, the
// pane with the menu bar switches, and the watcher mode of this program that guards a hidden
// instance of it.

#include <cstdint>
#include <string_view>

#include "base/Time.h"
#include "platform/ApplicationLauncher.h"

namespace quorvane::settingsApplication {

inline constexpr std::string_view bundlePath = "/System/Applications/System Settings.app";
inline constexpr std::string_view executablePath =
    "/System/Applications/System Settings.app/Contents/MacOS/System Settings";
inline constexpr std::string_view bundleIdentifier = "com.apple.systempreferences";
// The Control Center settings extension, which holds the Menu Bar pane.
inline constexpr std::string_view paneURL =
    "x-apple.systempreferences:com.apple.ControlCenter-Settings.extension";

// How a hidden instance of its own is asked for: a new instance, launched hidden and in the
// background, kept out of the recent items.
inline constexpr platform::OpenConfiguration hiddenInstanceConfiguration{
    .activates = false,
    .hides = true,
    .createsNewApplicationInstance = true,
    .addsToRecentItems = false,
};

// The argument that starts this program as the watcher of a hidden instance.
inline constexpr std::string_view watcherArgument = "--watch-owned-settings";
// The byte the watcher writes once it watches, and the owner writes to release it.
inline constexpr std::uint8_t readyByte = 1;
inline constexpr std::uint8_t releaseByte = 1;
inline constexpr Duration readyTimeout = milliseconds(2000);

}  // namespace quorvane::settingsApplication
