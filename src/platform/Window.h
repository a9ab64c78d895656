#pragma once

// The platform's windows and panels.
//
// Frames are in screen coordinates (origin at the bottom-left corner of the primary display, y
// growing upwards); a window's base coordinates have their origin at its bottom-left corner.
// The window list is ordered by level, then by how recently a window was ordered front. One
// window of the application is key (it gets the keyboard) and one main; a window becomes key
// only while the application is active, except a non-activating panel, which becomes key
// without activating the application.
//
// Main thread only. Delegate calls arrive on the main thread while the change is being made.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/Geometry.h"
#include "platform/Image.h"
#include "platform/Screens.h"
#include "platform/View.h"
#include "platform/WindowRef.h"

namespace quorvane::platform {

using WindowStyleMask = std::uint64_t;
namespace windowStyle {
inline constexpr WindowStyleMask borderless = 0;
inline constexpr WindowStyleMask titled = 1;
inline constexpr WindowStyleMask closable = 2;
inline constexpr WindowStyleMask miniaturizable = 4;
inline constexpr WindowStyleMask resizable = 8;
inline constexpr WindowStyleMask nonactivatingPanel = 128;
inline constexpr WindowStyleMask fullSizeContentView = 1 << 15;
}  // namespace windowStyle

enum class BackingStore { retained = 0, nonretained = 1, buffered = 2 };

// Whether the platform creates the window's device at once or when it is first shown.
enum class WindowCreation { immediate, deferred };

using WindowLevel = std::int32_t;
namespace windowLevel {
inline constexpr WindowLevel normal = 0;
inline constexpr WindowLevel floating = 3;
inline constexpr WindowLevel modalPanel = 8;
inline constexpr WindowLevel mainMenu = 24;
inline constexpr WindowLevel status = 25;
inline constexpr WindowLevel popUpMenu = 101;
}  // namespace windowLevel

using WindowCollectionBehavior = std::uint64_t;
namespace windowCollection {
inline constexpr WindowCollectionBehavior canJoinAllSpaces = 1;
inline constexpr WindowCollectionBehavior moveToActiveSpace = 2;
inline constexpr WindowCollectionBehavior managed = 4;
inline constexpr WindowCollectionBehavior transient = 8;
inline constexpr WindowCollectionBehavior stationary = 16;
inline constexpr WindowCollectionBehavior participatesInCycle = 32;
inline constexpr WindowCollectionBehavior ignoresCycle = 64;
inline constexpr WindowCollectionBehavior fullScreenPrimary = 128;
inline constexpr WindowCollectionBehavior fullScreenAuxiliary = 256;
}  // namespace windowCollection

class Window;

// Every operation is optional; the defaults are the platform's behaviour without a delegate.
class WindowDelegate {
  public:
    virtual ~WindowDelegate() = default;

    // Asked when the user closes the window (its close button, or performClose()).
    virtual bool windowShouldClose(Window& window) {
        (void)window;
        return true;
    }
    virtual void windowWillClose(Window& window) { (void)window; }
    virtual void windowDidBecomeKey(Window& window) { (void)window; }
    virtual void windowDidResignKey(Window& window) { (void)window; }
    // Escape (or command-period) typed while the window is key and nothing else took it.
    virtual void cancelOperation(Window& window) { (void)window; }
};

class Window {
  public:
    virtual ~Window() = default;

    virtual WindowRef ref() const = 0;
    virtual std::string title() const = 0;
    virtual void setTitle(std::string title) = 0;
    virtual WindowStyleMask styleMask() const = 0;
    virtual void setStyleMask(WindowStyleMask mask) = 0;
    virtual BackingStore backingType() const = 0;
    virtual WindowLevel level() const = 0;
    virtual void setLevel(WindowLevel level) = 0;
    virtual WindowCollectionBehavior collectionBehavior() const = 0;
    virtual void setCollectionBehavior(WindowCollectionBehavior behavior) = 0;
    virtual bool hidesOnDeactivate() const = 0;
    virtual void setHidesOnDeactivate(bool hides) = 0;
    virtual bool isReleasedWhenClosed() const = 0;
    virtual void setReleasedWhenClosed(bool released) = 0;
    virtual bool hasShadow() const = 0;
    virtual void setHasShadow(bool hasShadow) = 0;
    virtual bool isOpaque() const = 0;
    virtual void setOpaque(bool opaque) = 0;
    virtual Color backgroundColor() const = 0;
    virtual void setBackgroundColor(Color color) = 0;
    virtual bool ignoresMouseEvents() const = 0;
    virtual void setIgnoresMouseEvents(bool ignores) = 0;
    // By default titled windows can become key and main, borderless ones neither.
    virtual bool canBecomeKeyWindow() const = 0;
    virtual void setCanBecomeKeyWindow(bool can) = 0;
    virtual bool canBecomeMainWindow() const = 0;
    virtual void setCanBecomeMainWindow(bool can) = 0;
    virtual void setDelegate(std::weak_ptr<WindowDelegate> delegate) = 0;

    virtual std::shared_ptr<View> contentView() const = 0;
    // The content view always fills the window's content area.
    virtual void setContentView(std::shared_ptr<View> view) = 0;

    // Ordering. A released window (closed while released when closed) cannot be shown again.
    virtual void makeKeyAndOrderFront() = 0;
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    // Closes without asking the delegate: windowWillClose, then the window leaves the screen.
    virtual void close() = 0;
    // Closes as the close button does: asks windowShouldClose first.
    virtual void performClose() = 0;
    virtual bool isVisible() const = 0;
    virtual bool isKeyWindow() const = 0;
    virtual bool isMainWindow() const = 0;
    virtual bool isMiniaturized() const = 0;
    virtual void miniaturize() = 0;
    virtual void deminiaturize() = 0;

    // Geometry.
    virtual Rect frame() const = 0;
    // `display` is kept for the platform's call; the platform always redraws on demand.
    virtual void setFrame(const Rect& frame, bool display) = 0;
    virtual void setContentSize(Size size) = 0;
    // The smallest content size the user can resize the window to; frames set afterwards
    // keep at least this content size.
    virtual Size contentMinSize() const = 0;
    virtual void setContentMinSize(Size size) = 0;
    virtual Rect contentRectForFrameRect(const Rect& frame) const = 0;
    // Centres the window on its screen, a little above the middle.
    virtual void center() = 0;
    // Restores the frame saved under that name, if any, and saves it under it from now on.
    virtual void setFrameAutosaveName(std::string name) = 0;
    // The screen that holds most of the window; none when it is on no screen.
    virtual std::optional<Screen> screen() const = 0;
    virtual Point convertPointToScreen(Point point) const = 0;
    virtual Point convertPointFromScreen(Point point) const = 0;
    virtual Rect convertRectToScreen(const Rect& rect) const = 0;
    virtual Rect convertRectFromScreen(const Rect& rect) const = 0;

    // Accessibility.
    virtual std::string accessibilityIdentifier() const = 0;
    virtual void setAccessibilityIdentifier(std::string identifier) = 0;
    virtual std::optional<std::string> accessibilityLabel() const = 0;
    virtual void setAccessibilityLabel(std::optional<std::string> label) = 0;
};

// A panel: a window that floats above document windows when it is a floating panel.
class Panel : public virtual Window {
  public:
    virtual bool isFloatingPanel() const = 0;
    // A floating panel is raised to the floating level unless its level is higher already.
    virtual void setFloatingPanel(bool floating) = 0;
};

}  // namespace quorvane::platform
