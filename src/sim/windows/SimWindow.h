#pragma once

// A window (or panel) of this application on the simulated window server: its properties, its
// view tree and the layout pass, ordering, key status through the server's focus, coordinate
// conversion with the screen, and the events the server hands it.
//
// Main thread only. Make windows with create(); the window server keeps every window that is on
// screen, the application keeps the others. A window must not outlive its window server.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Window.h"
#include "sim/windows/SimView.h"
#include "sim/windows/WindowList.h"

namespace quorvane::sim {

class WindowServer;

class SimWindow final : public platform::Panel, public std::enable_shared_from_this<SimWindow> {
  public:
    static constexpr double titleBarHeight = 28;

    // The buttons at the left end of a title bar, in this order.
    enum class TitleBarButton { close, miniaturize, zoom };

    // contentRect leaves out the title bar; the constructor adds its height when the style calls
    // for one.
    struct Options {
        Rect contentRect;
        platform::WindowStyleMask style = platform::windowStyle::titled;
        platform::BackingStore backing = platform::BackingStore::buffered;
        // By default only a titled document window that is not a panel can become main.
        WindowRole role = WindowRole::document;
        bool isPanel = false;
    };

    static std::shared_ptr<SimWindow> create(WindowServer& server, const Options& options);
    ~SimWindow() override;
    SimWindow(const SimWindow&) = delete;
    SimWindow& operator=(const SimWindow&) = delete;

    // platform::Window
    platform::WindowRef ref() const override { return {number_}; }
    std::string title() const override { return title_; }
    void setTitle(std::string title) override;
    platform::WindowStyleMask styleMask() const override { return style_; }
    void setStyleMask(platform::WindowStyleMask mask) override;
    platform::BackingStore backingType() const override { return backing_; }
    platform::WindowLevel level() const override { return level_; }
    void setLevel(platform::WindowLevel level) override;
    platform::WindowCollectionBehavior collectionBehavior() const override { return collection_; }
    void setCollectionBehavior(platform::WindowCollectionBehavior behavior) override {
        collection_ = behavior;
    }
    bool hidesOnDeactivate() const override { return hidesOnDeactivate_; }
    void setHidesOnDeactivate(bool hides) override { hidesOnDeactivate_ = hides; }
    bool isReleasedWhenClosed() const override { return releasedWhenClosed_; }
    void setReleasedWhenClosed(bool released) override { releasedWhenClosed_ = released; }
    bool hasShadow() const override { return hasShadow_; }
    void setHasShadow(bool hasShadow) override;
    bool isOpaque() const override { return opaque_; }
    void setOpaque(bool opaque) override { opaque_ = opaque; }
    platform::Color backgroundColor() const override { return background_; }
    void setBackgroundColor(platform::Color color) override { background_ = color; }
    bool ignoresMouseEvents() const override { return ignoresMouse_; }
    void setIgnoresMouseEvents(bool ignores) override;
    bool canBecomeKeyWindow() const override;
    void setCanBecomeKeyWindow(bool can) override { canBecomeKey_ = can; }
    bool canBecomeMainWindow() const override;
    void setCanBecomeMainWindow(bool can) override { canBecomeMain_ = can; }
    void setDelegate(std::weak_ptr<platform::WindowDelegate> delegate) override {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<platform::View> contentView() const override { return content_; }
    void setContentView(std::shared_ptr<platform::View> view) override;
    void makeKeyAndOrderFront() override;
    void orderFront() override;
    void orderOut() override;
    void close() override;
    void performClose() override;
    bool isVisible() const override;
    bool isKeyWindow() const override;
    bool isMainWindow() const override;
    bool isMiniaturized() const override { return miniaturized_; }
    void miniaturize() override;
    void deminiaturize() override;
    Rect frame() const override { return frame_; }
    void setFrame(const Rect& frame, bool display) override;
    void setContentSize(Size size) override;
    Size contentMinSize() const override { return contentMinSize_; }
    void setContentMinSize(Size size) override;
    Rect contentRectForFrameRect(const Rect& frame) const override;
    void center() override;
    void setFrameAutosaveName(std::string name) override;
    std::optional<platform::Screen> screen() const override;
    Point convertPointToScreen(Point point) const override;
    Point convertPointFromScreen(Point point) const override;
    Rect convertRectToScreen(const Rect& rect) const override;
    Rect convertRectFromScreen(const Rect& rect) const override;
    std::string accessibilityIdentifier() const override { return identifier_; }
    void setAccessibilityIdentifier(std::string identifier) override {
        identifier_ = std::move(identifier);
    }
    std::optional<std::string> accessibilityLabel() const override { return label_; }
    void setAccessibilityLabel(std::optional<std::string> label) override {
        label_ = std::move(label);
    }

    // platform::Panel
    bool isFloatingPanel() const override { return floatingPanel_; }
    void setFloatingPanel(bool floating) override;

    // The window server's side.
    std::uint32_t number() const { return number_; }
    WindowRole role() const { return role_; }
    bool isPanel() const { return isPanel_; }
    bool isNonactivatingPanel() const;
    bool isReleased() const { return released_; }
    SimView& root() const { return *content_; }
    // The content area in the window's base coordinates.
    Rect contentBounds() const;
    bool hasTitleBar() const;
    std::shared_ptr<platform::WindowDelegate> delegate() const { return delegate_.lock(); }
    // Where a title bar button sits, in the window's base coordinates; none without a title bar.
    std::optional<Rect> titleBarButtonFrame(TitleBarButton button) const;
    // Whether it acts: the style mask makes the window closable, miniaturizable or resizable.
    bool titleBarButtonWorks(TitleBarButton button) const;

    // May be called often: requests made before the posted pass runs share it. The task holds the
    // window weakly, so it does nothing if the window is gone.
    void setNeedsLayout();
    // Runs the pass at once if one is due; the posted task then finds nothing left to do.
    void layoutIfNeeded();
    // Runs before every layout pass (a popover fits its window to its content).
    void setBeforeLayout(std::function<void()> work) { beforeLayout_ = std::move(work); }
    // The deepest view under a point of the window's base coordinates that takes clicks.
    SimView* viewAt(Point point);

    // A press picks the view that also gets the drags and the release; the wheel goes to the view
    // under the pointer.
    void mouseEvent(const platform::ApplicationEvent& event);
    // A button whose key equivalent the event types clicks; answers whether one did.
    bool performKeyEquivalent(const platform::ApplicationEvent& event);
    // Escape runs the delegate's cancelOperation.
    void keyDown(const platform::ApplicationEvent& event);

  private:
    SimWindow(WindowServer& server, const Options& options);
    void requireNotReleased() const;
    void frameChanged();
    SimView* targetFor(Point point);
    // The working close or miniaturise button under a point of the base coordinates.
    std::optional<TitleBarButton> titleBarButtonAt(Point point) const;
    void clickTitleBarButton(TitleBarButton button);

    WindowServer& server_;
    std::weak_ptr<int> serverAlive_;
    std::uint32_t number_ = 0;
    WindowRole role_;
    bool isPanel_;
    platform::WindowStyleMask style_;
    platform::BackingStore backing_;
    platform::WindowLevel level_ = platform::windowLevel::normal;
    platform::WindowCollectionBehavior collection_ = 0;
    bool hidesOnDeactivate_;
    bool releasedWhenClosed_ = true;
    bool hasShadow_ = true;
    bool opaque_ = true;
    platform::Color background_ = platform::Color::windowBackground();
    bool ignoresMouse_ = false;
    std::optional<bool> canBecomeKey_;
    std::optional<bool> canBecomeMain_;
    std::weak_ptr<platform::WindowDelegate> delegate_;
    std::shared_ptr<SimView> content_;
    Rect frame_;
    std::string title_;
    std::string identifier_;
    std::optional<std::string> label_;
    std::string autosaveName_;
    Size contentMinSize_{};
    bool miniaturized_ = false;
    bool released_ = false;
    bool floatingPanel_ = false;
    bool needsLayout_ = true;
    bool layoutScheduled_ = false;
    std::function<void()> beforeLayout_;
    std::weak_ptr<SimView> mouseTarget_;
    // The title bar button the left button went down on; it acts when let go on it.
    std::optional<TitleBarButton> pressedTitleBarButton_;
};

}  // namespace quorvane::sim
