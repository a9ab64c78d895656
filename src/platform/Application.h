#pragma once

// The application object: its delegate, activation, termination, the main menu, the event it
// is handling and its windows.
//
// Main thread only. Delegate calls arrive on the main thread.

#include <memory>
#include <optional>
#include <vector>

#include "platform/ApplicationEvent.h"
#include "platform/Menu.h"
#include "platform/Window.h"

namespace quorvane::platform {

enum class ActivationPolicy { regular = 0, accessory = 1, prohibited = 2 };

// The answer to a request to quit: quit now, not at all, or later
// (replyToApplicationShouldTerminate gives the final answer).
enum class TerminateReply { cancel = 0, now = 1, later = 2 };

// Every operation is optional; the defaults are the platform's behaviour without a delegate.
class ApplicationDelegate {
  public:
    virtual ~ApplicationDelegate() = default;

    virtual void applicationDidFinishLaunching() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationDidResignActive() {}
    virtual void applicationDidChangeScreenParameters() {}
    // The user opened the application again (from the Finder or the Dock) while it runs.
    virtual bool applicationShouldHandleReopen(bool hasVisibleWindows) {
        (void)hasVisibleWindows;
        return true;
    }
    virtual bool applicationShouldTerminateAfterLastWindowClosed() { return false; }
    virtual TerminateReply applicationShouldTerminate() { return TerminateReply::now; }
    virtual void applicationWillTerminate() {}
};

class Application {
  public:
    virtual ~Application() = default;

    virtual void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) = 0;
    virtual ActivationPolicy activationPolicy() const = 0;
    // Answers whether the policy was changed.
    virtual bool setActivationPolicy(ActivationPolicy policy) = 0;

    // Tells the delegate the application finished launching, then runs the main event loop.
    virtual void run() = 0;

    // Makes this the active application; with `ignoringOtherApps` even while the user works in
    // another one.
    virtual void activateIgnoringOtherApps(bool ignoringOtherApps) = 0;
    virtual bool isActive() const = 0;

    // Asks the delegate whether to quit; quits at once on `now`, waits for
    // replyToApplicationShouldTerminate on `later`, and goes on on `cancel`.
    virtual void terminate() = 0;
    virtual void replyToApplicationShouldTerminate(bool shouldTerminate) = 0;

    virtual std::shared_ptr<Menu> mainMenu() const = 0;
    virtual void setMainMenu(std::shared_ptr<Menu> menu) = 0;

    // The event being handled now (while a monitor, an action or a delegate call runs for it).
    virtual std::optional<ApplicationEvent> currentEvent() const = 0;

    // Every window of the application that is not released, in the window list's order.
    virtual std::vector<std::shared_ptr<Window>> windows() const = 0;
    virtual std::shared_ptr<Window> keyWindow() const = 0;
    virtual std::shared_ptr<Window> mainWindow() const = 0;
};

}  // namespace quorvane::platform
