#pragma once

// One element of an application's Accessibility tree, as the system keeps it. What kind of
// element it is decides the attributes it answers from the live world (frames of status items,
// windows and menu titles); everything else comes from its stored values.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Accessibility.h"

namespace quorvane::sim {

enum class ElementKind {
    application,
    extrasBar,     // the application's menu bar of extras
    mainMenuBar,   // its menus, while it is frontmost
    mainMenuItem,  // one menu title
    statusItem,    // an extra, or one of this application's status items
    group,         // wrapped around an extra
    inner,         // covering an extra
    menu,
    menuItem,
    window,
    generic,  // added by tests
};

struct Element {
    std::uint64_t id = 0;
    ElementKind kind = ElementKind::generic;
    std::int32_t pid = 0;
    std::uint64_t parent = 0;
    std::vector<std::uint64_t> children;
    std::string role;
    std::map<std::string, platform::AXValue, std::less<>> values;
    std::map<std::string, platform::AXError, std::less<>> failures;
    // Values the application misreports in place of the truth.
    std::map<std::string, platform::AXValue, std::less<>> reported;
    // Requests for several attributes at once fail with this (success: answered).
    platform::AXError multipleFailure = platform::AXError::success;
    // Requests for its action names fail with this (success: answered).
    platform::AXError actionNamesFailure = platform::AXError::success;
    // Seconds its application takes for every request about it, on top of its usual delay.
    double responseDelay = 0;
    std::uint64_t statusItem = 0;  // the status item it belongs to
    std::uint32_t window = 0;      // the window it stands for
    int menuIndex = 0;             // main menu items: which title
    bool separator = false;        // menu items

    // Whether pressing it does something.
    bool isPressable() const {
        return kind == ElementKind::statusItem || (kind == ElementKind::menuItem && !separator);
    }
};

}  // namespace quorvane::sim
