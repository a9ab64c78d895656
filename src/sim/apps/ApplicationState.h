#pragma once

// One application as the simulated system keeps it, from its launch on; an application that
// ended keeps its record, marked terminated.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Time.h"

namespace quorvane::sim {

// Whether a process is this application or another one.
enum class ProcessRole { other, thisApplication };

struct ApplicationState {
    std::int32_t pid = 0;
    std::uint64_t sequence = 0;
    ProcessRole role = ProcessRole::other;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> name;
    std::string bundlePath;
    std::string executablePath;
    TimePoint launchDate;
    bool hidden = false;
    bool terminated = false;
    bool refusesTermination = false;
    // Seconds every Accessibility request to it takes; a silent one never answers.
    double responseDelay = 0;
    bool silent = false;
    // Its menu titles while frontmost; the first is the Apple menu.
    std::vector<std::string> menus;
    // Its elements: the application, its extras bar (none without extras) and its menus.
    std::uint64_t element = 0;
    std::uint64_t extrasBar = 0;
    std::uint64_t mainMenuBar = 0;

    bool isThis() const { return role == ProcessRole::thisApplication; }
    // The name the system shows: its name, else its bundle identifier.
    std::optional<std::string> shownName() const { return name ? name : bundleIdentifier; }
    // The owner part of its status items' keys.
    std::string keyOwner() const {
        return bundleIdentifier.value_or(name.value_or(std::to_string(pid)));
    }
};

}  // namespace quorvane::sim
