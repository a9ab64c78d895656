#pragma once

// Which window of this application is key (gets the keyboard) and which is main.
//
// A window becomes key while the application is active; a non-activating panel also while it
// is not. When the key window leaves the screen the main window (or the frontmost window that
// can) takes over, if the application is active. Deactivation takes key status away and hides
// the windows that hide on deactivate; activation brings both back. Delegates hear of every
// change after the state has changed, so they may order windows in and out themselves.
//
// Main thread only.

#include <memory>
#include <vector>

namespace quorvane::sim {

class SimWindow;
class WindowServer;

class WindowFocus {
  public:
    explicit WindowFocus(WindowServer& server) : server_(server) {}

    SimWindow* keyWindow() const { return key_.lock().get(); }
    SimWindow* mainWindow() const { return main_.lock().get(); }

    // The window was ordered front to become key (makeKeyAndOrderFront, or a click on it).
    void windowWantsKey(SimWindow& window);
    // The window left the screen (ordered out, closed, miniaturised).
    void windowLeftScreen(SimWindow& window);
    void activationChanged(bool active);
    // The user turned to another application (its window or its extra took the click).
    void keyTakenByOtherApplication();

  private:
    void setKey(const std::shared_ptr<SimWindow>& window);
    void setMain(const std::shared_ptr<SimWindow>& window);
    // The window to make key after `leaving` went: the main window, else the frontmost one
    // that can become key.
    std::shared_ptr<SimWindow> successor(const SimWindow* leaving) const;

    WindowServer& server_;
    std::weak_ptr<SimWindow> key_;
    std::weak_ptr<SimWindow> main_;
    // The key window to give key status back to on activation.
    std::weak_ptr<SimWindow> lastKey_;
    std::vector<std::weak_ptr<SimWindow>> hiddenByDeactivation_;
};

}  // namespace quorvane::sim
