#pragma once

// The user interface side of the simulated desktop in one piece: the window server, this
// application's object, its event monitors and the factory of its user interface objects.
// The desktop makes one with its WindowServerHost and its window list, and hands the three
// platform services to the application.
//
// Main thread only (the window list's queries excepted). Everything the application made from
// it must be gone before it is.

#include "sim/windows/SimApplication.h"
#include "sim/windows/SimEventMonitors.h"
#include "sim/windows/SimUserInterface.h"
#include "sim/windows/WindowServer.h"

namespace quorvane::sim {

class WindowSystem {
  public:
    WindowSystem(RunLoop& loop, WindowServerHost& host, WindowList& list)
        : server_(loop, host, list),
          monitors_(host),
          application_(server_, monitors_),
          userInterface_(server_) {}
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    WindowServer& server() { return server_; }
    SimApplication& application() { return application_; }
    SimEventMonitors& eventMonitors() { return monitors_; }
    SimUserInterface& userInterface() { return userInterface_; }

  private:
    WindowServer server_;
    SimEventMonitors monitors_;
    SimApplication application_;
    SimUserInterface userInterface_;
};

}  // namespace quorvane::sim
