#pragma once

// The arguments with which the driver starts each of a run's application processes
// (`quorvane --application-process ...`, a mode of the program the user never types), and
// their reading in that process. Everything a process needs to go on where the one before it
// ended: the desktop and its home, where the lines come from and the line to start at, the
// screenshots taken so far, and the application's own process identifier and arguments.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::cli {

struct SessionArguments {
    static constexpr std::string_view flag = "--application-process";

    // What the person at the desk acts through: a script's or typed lines, or live windows on
    // a real X display (the real mouse and keyboard).
    enum class Input { lines, liveWindows };

    // Where the process writes its SessionReport.
    int reportDescriptor = -1;
    std::filesystem::path scenario;
    std::filesystem::path home;
    Input input = Input::lines;
    // None: the lines come from standard input, typed at a prompt.
    std::optional<std::filesystem::path> script;
    std::filesystem::path screenshots;
    int firstLine = 1;
    int screenshotsTaken = 0;
    // Interactively: the status of the first line that failed in an earlier process.
    int firstFailure = 0;
    // None: the identifier the system keeps for this application.
    std::optional<std::int32_t> processIdentifier;
    std::vector<std::string> applicationArguments;

    // Whether the arguments (after the program's path) ask for this mode.
    static bool isRequested(std::span<const std::string_view> arguments);
    // Throws std::invalid_argument for arguments the driver would not have written.
    static SessionArguments parse(std::span<const std::string_view> arguments);
    // The arguments after the program's path, the flag first.
    std::vector<std::string> encode() const;
};

}  // namespace quorvane::cli
