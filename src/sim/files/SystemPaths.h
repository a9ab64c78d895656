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

// The system's own files (what a Mac keeps below /System), below the home folder so that the
// run's files stay together: "/System/Library/X" is found at systemRoot(home) / "System/Library/X".
inline std::filesystem::path systemRoot(const std::filesystem::path& home) {
    return home / ".simulated-system";
}

// The privacy grants the user gave in System Settings (the system keeps them, not the
// application).
inline std::filesystem::path privacyGrantsFile(const std::filesystem::path& home) {
    return systemRoot(home) / "Library/Application Support/com.apple.TCC/Grants.plist";
}

// The login items the system registered, with their status (the system keeps them, not the
// application).
inline std::filesystem::path loginItemsFile(const std::filesystem::path& home) {
    return systemRoot(home) /
           "Library/Application Support/com.apple.backgroundtaskmanagement/LoginItems.plist";
}

// The order of status items the system keeps before 27.0.0 (the system keeps it, not the
// application).
inline std::filesystem::path keptOrderFile(const std::filesystem::path& home) {
    return systemRoot(home) / "Library/Application Support/com.apple.MenuBar/KeptOrder.plist";
}

// The application's user defaults, persisted as a property list.
inline std::filesystem::path userDefaultsFile(const std::filesystem::path& home,
                                              const std::string& bundleIdentifier) {
    return home / "Library/Preferences" / (bundleIdentifier + ".plist");
}

}  // namespace quorvane::sim
