#pragma once

// Where the simulated system keeps its files, below the simulated user's home folder.

#include <filesystem>
#include <string>

namespace quorvane::sim {

// The system's menu bar position table (a property list the menu bar reads its order from).
inline std::filesystem::path menuBarPositionFile(const std::filesystem::path& home) {
    return home /
           "Library/Group Containers/com.apple.MenuBar/Library/Preferences/"
           "com.apple.MenuBar.plist";
}

// The application's user defaults, persisted as a property list.
inline std::filesystem::path userDefaultsFile(const std::filesystem::path& home,
                                              const std::string& bundleIdentifier) {
    return home / "Library/Preferences" / (bundleIdentifier + ".plist");
}

}  // namespace quorvane::sim
