/*
 * Keeps track of the key and main windows through weak pointers, so a destroyed window simply
 * reads as none. Window events and activation changes end up in setKey, the one place that changes
 * the key window and tells delegates. Those delegates can call back in here, so the code stores
 * state first and looks at it again afterwards.
 */
#include "sim/windows/WindowFocus.h"

#include "sim/windows/SimWindow.h"
#include "sim/windows/WindowServer.h"
#include "sim/windows/WindowServerHost.h"

namespace quorvane::sim {

void WindowFocus::windowWantsKey(SimWindow& window) {
    if (!window.isVisible()) {
        return;
    }
    // Needs the window to be owned by a shared_ptr, and keeps it alive through the delegate calls
    // below.
    const auto shared = window.shared_from_this();
    const bool active = server_.host().isApplicationActive();
    if (window.canBecomeKeyWindow()) {
        if (active || window.isNonactivatingPanel()) {
            setKey(shared);
        } else {
            // While inactive the window is only remembered, and activation makes it key.
            lastKey_ = shared;
        }
    }
    if (window.canBecomeMainWindow() && active) {
        setMain(shared);
    }
}

void WindowFocus::windowLeftScreen(SimWindow& window) {
    // Both answers are taken before anything is reset, as the steps below depend on them.
    const bool wasKey = key_.lock().get() == &window;
    const bool wasMain = main_.lock().get() == &window;
    if (lastKey_.lock().get() == &window) {
        lastKey_.reset();
    }
    if (wasMain) {
        main_.reset();
    }
    if (wasKey) {
        setKey(nullptr);
    }
    if (!server_.host().isApplicationActive()) {
        return;
    }
    // Main is settled before key, because successor() prefers the main window; key and main then
    // tend to land on the same window.
    if (wasMain) {
        auto next = successor(&window);
        if (next && next->canBecomeMainWindow()) {
            setMain(next);
        }
    }
    // The resign notice may already have led to a new key window, which is then kept.
    if (wasKey && !key_.lock()) {
        setKey(successor(&window));
    }
}

void WindowFocus::activationChanged(bool active) {
    if (!active) {
        if (auto key = key_.lock()) {
            lastKey_ = key;
        }
        setKey(nullptr);
        for (const auto& window : server_.windows()) {
            if (window->hidesOnDeactivate() && window->isVisible()) {
                hiddenByDeactivation_.push_back(window);
                window->orderOut();
            }
        }
        return;
    }
    // Emptied before the loop, so each hidden window is brought back once even if ordering front
    // leads back here.
    const auto hidden = std::exchange(hiddenByDeactivation_, {});
    for (const auto& weak : hidden) {
        if (auto window = weak.lock(); window && !window->isReleased()) {
            window->orderFront();
        }
    }
    // Looked up after the hidden windows are back, so that they count as candidates.
    auto key = lastKey_.lock();
    if (!key || !key->isVisible() || !key->canBecomeKeyWindow()) {
        key = successor(nullptr);
    }
    setKey(key);
    if (!main_.lock()) {
        if (auto next = successor(nullptr); next && next->canBecomeMainWindow()) {
            setMain(next);
        }
    }
}

void WindowFocus::keyTakenByOtherApplication() {
    if (auto key = key_.lock()) {
        lastKey_ = key;
    }
    setKey(nullptr);
}

// Setting the current key window again does nothing and sends no notices. Null clears key status
// but leaves lastKey_, which activation needs.
void WindowFocus::setKey(const std::shared_ptr<SimWindow>& window) {
    const auto old = key_.lock();
    if (old == window) {
        return;
    }
    key_ = window;
    if (window) {
        lastKey_ = window;
    }
    if (old) {
        if (auto delegate = old->delegate()) {
            delegate->windowDidResignKey(*old);
        }
    }
    // A delegate may have moved key status on already.
    if (window && key_.lock() == window) {
        if (auto delegate = window->delegate()) {
            delegate->windowDidBecomeKey(*window);
        }
    }
}

void WindowFocus::setMain(const std::shared_ptr<SimWindow>& window) {
    main_ = window;
}

// Skips non-activating panels when searching the list, and returns null if no window qualifies.
std::shared_ptr<SimWindow> WindowFocus::successor(const SimWindow* leaving) const {
    auto main = main_.lock();
    if (main && main.get() != leaving && main->isVisible() && main->canBecomeKeyWindow()) {
        return main;
    }
    for (const auto& window : server_.windows()) {
        if (window.get() != leaving && window->isVisible() && window->canBecomeKeyWindow() &&
            !window->isNonactivatingPanel()) {
            return window;
        }
    }
    return nullptr;
}

}  // namespace quorvane::sim
