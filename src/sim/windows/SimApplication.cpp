/*
 * Carries the application through launch, activation and termination and routes its events, while
 * windows, focus, menus and activation state stay with the window server and its host. Both
 * sendEvent overloads end in dispatch, which hands an event to the open menus, or to the local
 * monitors and then to a callback, deliverKey or deliverMouse. Termination runs on two flags:
 * terminate asks the delegate, replyToApplicationShouldTerminate settles a postponed answer, and
 * both reach finishTermination, after which dispatch refuses events. The delegate is held weakly
 * and locked for each notification, so one that is gone is skipped.
 */
#include "sim/windows/SimApplication.h"

#include <utility>

#include "base/TaskEnvironment.h"

#include "base/RunLoop.h"
#include "sim/windows/SimEventMonitors.h"
#include "sim/windows/SimMenu.h"
#include "sim/windows/SimWindow.h"
#include "sim/windows/WindowServer.h"
#include "sim/windows/WindowServerHost.h"

namespace quorvane::sim {

using platform::ApplicationEvent;
using platform::EventType;

bool SimApplication::setActivationPolicy(platform::ActivationPolicy policy) {
    policy_ = policy;
    return true;
}

void SimApplication::run() {
    if (auto observer = delegate()) {
        observer->applicationDidFinishLaunching();
    }
    server_.loop().runUntilIdle();
    // The session is moved out before it runs, so a second run() does not repeat it.
    if (auto session = std::exchange(session_, {})) {
        session();
    }
}

void SimApplication::setMainMenu(std::shared_ptr<platform::Menu> menu) {
    mainMenu_ = std::move(menu);
    // The server gets null for a menu that is not a SimMenu, although mainMenu() still returns
    // that menu.
    server_.setMainMenu(std::dynamic_pointer_cast<SimMenu>(mainMenu_));
}

void SimApplication::activateIgnoringOtherApps(bool ignoringOtherApps) {
    // Without ignoring others the platform activates only when no other application is
    // active, which is never the case while this one is not.
    if (!ignoringOtherApps || policy_ == platform::ActivationPolicy::prohibited ||
        server_.host().isApplicationActive()) {
        return;
    }
    server_.host().activateApplication();
}

bool SimApplication::isActive() const {
    return server_.host().isApplicationActive();
}

void SimApplication::terminate() {
    // A second request while one is pending or done is ignored, so the delegate is not asked twice
    // for the same termination.
    if (terminated_ || awaitingReply_) {
        return;
    }
    const auto observer = delegate();
    // Without a delegate the application terminates at once.
    switch (observer ? observer->applicationShouldTerminate() : platform::TerminateReply::now) {
        case platform::TerminateReply::now:
            finishTermination();
            return;
        case platform::TerminateReply::later:
            // The flag is set only after the delegate has returned, so a reply counts from then on
            // and not from inside applicationShouldTerminate.
            awaitingReply_ = true;
            return;
        case platform::TerminateReply::cancel:
            return;
    }
}

void SimApplication::awaitTerminationReply(TaskEnvironment& env) const {
    if (awaitingReply_) {
        // The reply has to come from work that runs on this loop; either answer clears the flag
        // and ends the wait.
        env.runUntil([this] { return !awaitingReply_; });
    }
}

void SimApplication::replyToApplicationShouldTerminate(bool shouldTerminate) {
    if (!awaitingReply_) {
        return;
    }
    // Cleared for a refusal too, so a later terminate() asks the delegate afresh.
    awaitingReply_ = false;
    if (shouldTerminate) {
        finishTermination();
    }
}

void SimApplication::finishTermination() {
    // The delegate hears of the end first, while the windows are still on screen and events are
    // still accepted.
    if (auto observer = delegate()) {
        observer->applicationWillTerminate();
    }
    terminated_ = true;
    server_.menus().dismiss();
    for (const auto& window : server_.windows()) {
        window->orderOut();
    }
    server_.host().applicationTerminated();
}

std::vector<std::shared_ptr<platform::Window>> SimApplication::windows() const {
    std::vector<std::shared_ptr<platform::Window>> result;
    for (const auto& window : server_.windows()) {
        // Open menus are windows of the server too, but they are not reported as windows of the
        // application.
        if (window->role() != WindowRole::menu) {
            result.push_back(window);
        }
    }
    return result;
}

std::shared_ptr<platform::Window> SimApplication::keyWindow() const {
    SimWindow* key = server_.focus().keyWindow();
    return key ? key->shared_from_this() : nullptr;
}

std::shared_ptr<platform::Window> SimApplication::mainWindow() const {
    SimWindow* main = server_.focus().mainWindow();
    return main ? main->shared_from_this() : nullptr;
}

void SimApplication::activationChanged(bool active) {
    // The delegate hears only of real changes, while the focus is updated on every call. The focus
    // goes first, so that the delegate finds it already adjusted.
    const bool changed = active != wasActive_;
    wasActive_ = active;
    server_.focus().activationChanged(active);
    if (auto observer = delegate(); observer && changed) {
        if (active) {
            observer->applicationDidBecomeActive();
        } else {
            observer->applicationDidResignActive();
        }
    }
}

void SimApplication::screenParametersChanged() {
    // The server adapts to the displays before the delegate is told.
    server_.screensChanged();
    if (auto observer = delegate()) {
        observer->applicationDidChangeScreenParameters();
    }
}

void SimApplication::reopen() {
    if (auto observer = delegate()) {
        bool anyVisible = false;
        for (const auto& window : server_.windows()) {
            anyVisible = anyVisible || (window->isVisible() && window->role() != WindowRole::menu);
        }
        observer->applicationShouldHandleReopen(anyVisible);
    }
}

// ---------------------------------------------------------------------------------------------
// Events

bool SimApplication::sendEvent(ApplicationEvent event) {
    return dispatch(std::move(event), nullptr);
}

bool SimApplication::sendEvent(ApplicationEvent event, const std::function<void()>& deliver) {
    return dispatch(std::move(event), &deliver);
}

bool SimApplication::dispatch(ApplicationEvent event, const std::function<void()>* deliver) {
    if (terminated_) {
        return false;
    }
    // Restores what was current before, for events sent while another is handled.
    struct Current {
        // The slot is a reference to current_ and previous a copy of it, taken before the
        // assignment below. If event B is sent while A is handled, current_ goes from A to B and
        // back to A, and to none once A is done; the destructor does this on early returns and
        // exceptions as well.
        std::optional<ApplicationEvent>& slot;
        std::optional<ApplicationEvent> previous;
        ~Current() { slot = std::move(previous); }
    } scope{current_, current_};
    current_ = event;
    // An open menu keeps the event from the monitors and from `deliver`, yet the event counts as
    // having reached the application.
    if (server_.menus().isTracking()) {
        handleDuringMenu(event);
        return true;
    }
    auto passed = monitors_.runLocalMonitors(std::move(event));
    if (!passed) {
        return false;
    }
    // A monitor may have replaced the event, so the current event and the delivery below both use
    // what the monitors returned.
    current_ = *passed;
    if (deliver) {
        (*deliver)();
    } else if (passed->isKeyEvent()) {
        deliverKey(*passed);
    } else {
        deliverMouse(*passed);
    }
    return true;
}

void SimApplication::handleDuringMenu(const ApplicationEvent& event) {
    MenuTracker& menus = server_.menus();
    const bool inMenu =
        event.window && menus.isMenuWindow(static_cast<std::uint32_t>(event.window->id));
    auto window = inMenu ? server_.window(*event.window) : nullptr;
    if (window) {
        // The click or move is matched against view frames, so pending layout has to be done
        // first.
        window->layoutIfNeeded();
    }
    switch (event.type) {
        case EventType::keyDown:
            if (event.keyCode == platform::keyCode::escape) {
                menus.dismiss();
            }
            return;
        case EventType::mouseMoved:
        case EventType::leftMouseDragged:
        case EventType::rightMouseDragged:
            // The menus follow the pointer, with the button down or not.
            if (!window) {
                // With the pointer outside the menu windows, the tracker is told that it is over
                // no menu and no item.
                menus.pointerMoved(nullptr, nullptr);
            } else if (event.type == EventType::mouseMoved) {
                window->root().mouseMoved(event);
            } else {
                window->root().mouseDragged(event);
            }
            return;
        case EventType::leftMouseUp:
        case EventType::rightMouseUp:
            if (window) {
                window->root().mouseUp(event);
            }
            return;
        default:
            // A press outside closes the menus and goes no further, so it does not also click what
            // lies beneath. A press inside does nothing yet; the views get the release.
            if (event.isMouseDown() && !inMenu) {
                menus.dismiss();
            }
            return;
    }
}

void SimApplication::deliverMouse(const ApplicationEvent& event) {
    auto window = event.window ? server_.window(*event.window) : nullptr;
    SimWindow* modal = server_.modalWindow();
    // An event without a window is dropped here too, since null differs from the modal window.
    if (modal && window.get() != modal) {
        return;
    }
    if (event.isMouseDown()) {
        // Done even when the click hit no window of the application. Popovers close first, then
        // the window takes focus, and last it gets the click, so one click both focuses a window
        // and acts in it.
        server_.dismissTransientPopovers(event.window);
        if (window) {
            focusOnClick(*window);
        }
    }
    if (window) {
        window->mouseEvent(event);
    }
}

void SimApplication::focusOnClick(SimWindow& window) {
    if (!window.canBecomeKeyWindow() || window.isKeyWindow()) {
        return;
    }
    // A non-activating panel becomes key while another application stays active.
    if (!window.isNonactivatingPanel() && !isActive()) {
        server_.host().activateApplication();
    }
    window.makeKeyAndOrderFront();
}

void SimApplication::deliverKey(const ApplicationEvent& event) {
    SimWindow* modal = server_.modalWindow();
    // A modal window takes the keys even when another window is key.
    SimWindow* target = modal ? modal : server_.focus().keyWindow();
    if (event.type != EventType::keyDown) {
        return;
    }
    if (target && target->performKeyEquivalent(event)) {
        return;
    }
    // Key equivalents of the main menu need the command key and are off during a modal window. The
    // target's own equivalents were tried above, so they win over a menu item with the same key.
    if (!modal && (event.modifierFlags & platform::eventFlags::command)) {
        if (auto menu = std::dynamic_pointer_cast<SimMenu>(mainMenu_)) {
            if (auto item = menu->itemForKeyEquivalent(event.characters, event.modifierFlags)) {
                item->perform();
                return;
            }
        }
    }
    if (target) {
        target->keyDown(event);
    }
}

}  // namespace quorvane::sim
