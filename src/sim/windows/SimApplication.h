#pragma once

// The application object of the simulated platform, and the way events reach this application.
//
// The desktop hands it every event bound for this application (sendEvent) and tells it when it
// became active or inactive, when the displays changed, and when the user opened it again. An
// event then goes the platform's way: an open menu takes it first; otherwise the local monitors
// see it and may swallow it; a modal alert takes every click and key; a click goes to its window
// (making it key, and activating the application unless the window is a non-activating panel)
// and dismisses transient popovers elsewhere; a key down tries the key window's buttons and the
// main menu's key equivalents, then goes to the key window (Escape runs cancelOperation).
// While an event is handled it is the current event.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>

#include "platform/Application.h"

namespace quorvane {
class TaskEnvironment;
}

namespace quorvane::sim {

class SimEventMonitors;
class SimWindow;
class WindowServer;

class SimApplication final : public platform::Application {
  public:
    SimApplication(WindowServer& server, SimEventMonitors& monitors)
        : server_(server), monitors_(monitors) {}

    void setDelegate(std::weak_ptr<platform::ApplicationDelegate> delegate) override {
        delegate_ = std::move(delegate);
    }
    platform::ActivationPolicy activationPolicy() const override { return policy_; }
    bool setActivationPolicy(platform::ActivationPolicy policy) override;
    // Tells the delegate it finished launching and runs the loop until idle; then the session,
    // if one was set, and returns, whether the application terminated or not. Without a session
    // the application stays as it is, for whoever drives it afterwards.
    void run() override;
    void activateIgnoringOtherApps(bool ignoringOtherApps) override;
    bool isActive() const override;
    void terminate() override;
    void replyToApplicationShouldTerminate(bool shouldTerminate) override;
    std::shared_ptr<platform::Menu> mainMenu() const override { return mainMenu_; }
    // The menu bar shows it while the application is active.
    void setMainMenu(std::shared_ptr<platform::Menu> menu) override;
    std::optional<platform::ApplicationEvent> currentEvent() const override { return current_; }
    std::vector<std::shared_ptr<platform::Window>> windows() const override;
    std::shared_ptr<platform::Window> keyWindow() const override;
    std::shared_ptr<platform::Window> mainWindow() const override;

    // The desktop's side. Each answers whether the event reached the application (no monitor
    // swallowed it).
    bool sendEvent(platform::ApplicationEvent event);
    // For an event that belongs to no window of the application (a click on one of its status
    // item buttons): after the local monitors, `deliver` runs with it as the current event.
    bool sendEvent(platform::ApplicationEvent event, const std::function<void()>& deliver);
    void activationChanged(bool active);
    void screenParametersChanged();
    // The user opened the application again while it runs.
    void reopen();
    // What the person at the desk does while the application runs; run() calls it once.
    void setSession(std::function<void()> session) { session_ = std::move(session); }
    bool isTerminated() const { return terminated_; }
    bool isAwaitingTerminationReply() const { return awaitingReply_; }
    // For the person at the desk: runs `env` (whose loop this application runs on) until a
    // termination the application put off, to finish what it was doing, has been answered.
    void awaitTerminationReply(TaskEnvironment& env) const;

  private:
    bool dispatch(platform::ApplicationEvent event, const std::function<void()>* deliver);
    void handleDuringMenu(const platform::ApplicationEvent& event);
    void deliverMouse(const platform::ApplicationEvent& event);
    void deliverKey(const platform::ApplicationEvent& event);
    void focusOnClick(SimWindow& window);
    void finishTermination();
    std::shared_ptr<platform::ApplicationDelegate> delegate() const { return delegate_.lock(); }

    WindowServer& server_;
    SimEventMonitors& monitors_;
    std::weak_ptr<platform::ApplicationDelegate> delegate_;
    platform::ActivationPolicy policy_ = platform::ActivationPolicy::regular;
    std::shared_ptr<platform::Menu> mainMenu_;
    std::optional<platform::ApplicationEvent> current_;
    std::function<void()> session_;
    bool wasActive_ = false;
    bool awaitingReply_ = false;
    bool terminated_ = false;
};

}  // namespace quorvane::sim
