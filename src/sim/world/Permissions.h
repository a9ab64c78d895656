#pragma once

// The privacy permissions the simulated system grants this application, and how often it was
// asked for them. Guarded by the world's lock.

namespace quorvane::sim {

// The privacy services a user allows an application in System Settings.
enum class PrivacyService { accessibility, postEvent };

struct Permissions {
    bool accessibilityTrusted = true;
    bool postEventAccess = true;
    // Whether asking for event-posting access grants it.
    bool grantPostEventAccessOnRequest = false;
    int accessibilityPrompts = 0;
    int postEventAccessRequests = 0;
};

}  // namespace quorvane::sim
