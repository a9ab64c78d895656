#pragma once

// Launching, activating, hiding and ending applications, with what that means beyond the
// application's own record: its extras join the menu bar, the frontmost application's menus
// change the bar's layout, and an ended application's status items and windows go.
//
// It sits above the menu bar and the window server, which know nothing of it. Guarded by the
// world's lock.

#include <cstdint>
#include <optional>
#include <string>

#include "sim/apps/Applications.h"
#include "sim/apps/ChildProcesses.h"
#include "sim/menubar/MenuBar.h"
#include "sim/scenario/Scenario.h"
#include "sim/windows/ForeignWindows.h"

namespace quorvane::sim {

class ProcessManager {
  public:
    // How a termination request is made: one the application may decline, or a forced one.
    enum class Termination { polite, forced };

    ProcessManager(Applications& applications, MenuBar& menuBar, ForeignWindows& windows,
                   ChildProcesses& children)
        : applications_(applications), menuBar_(menuBar), windows_(windows), children_(children) {}

    // Starts an application with its extras; it does not become frontmost.
    std::int32_t launch(const ScenarioApplication& described, ProcessRole role);
    // Starts an application while the desktop runs: refused (0) when its process identifier is
    // taken or the system's own; frontmost when it says so.
    std::int32_t start(const ScenarioApplication& described);
    // Starts an application in a real process of its own, whose identifier it takes; its state
    // file is written at once. 0 when the process cannot be started or its state not shared.
    std::int32_t startProcess(const ScenarioApplication& described);
    void activate(std::int32_t pid);
    void hide(std::int32_t pid);
    void unhide(std::int32_t pid);
    // Ends a running application other than this one, unless it declines a polite request;
    // answers whether the request could be made. One that runs as a real process is sent a
    // signal and ends once that process has.
    bool terminate(std::int32_t pid, Termination termination);
    // What ending an application means for the rest of the system.
    void ended(std::int32_t pid);

  private:
    // How many children are tried for one application before its launch fails.
    static constexpr int childAttempts = 8;

    void activateNext();
    // A real process whose identifier the simulation does not use yet.
    std::optional<ChildProcesses::Started> startChild(const std::string& name,
                                                      ChildProcesses::Termination termination);

    Applications& applications_;
    MenuBar& menuBar_;
    ForeignWindows& windows_;
    ChildProcesses& children_;
};

}  // namespace quorvane::sim
