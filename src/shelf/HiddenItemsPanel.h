#pragma once

// The shelf's panel: shows the hidden items under the toggle as a grid of icon buttons with an
// optional status text, and reports the user's pick and the panel's dismissal to the shelf.
// It closes on a pick, on Escape, on a click anywhere outside it and when it stops being key;
// a click on the toggle itself is left to the toggle's own action.
//
// The dismiss callback runs at most once per opening, and only for a panel that was shown.
// Event monitors exist exactly while the panel is shown. The panel holds the toggle weakly.
//
// Main thread only. The monitors and the buttons hold the panel weakly.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/StringTable.h"
#include "items/NativeMenuItem.h"
#include "platform/EventMonitors.h"
#include "platform/Platform.h"
#include "platform/StatusBar.h"
#include "platform/Window.h"
#include "shelf/ShelfContentView.h"
#include "shelf/ShelfPanel.h"

namespace quorvane {

class HiddenItemsPanel : public platform::WindowDelegate,
                         public std::enable_shared_from_this<HiddenItemsPanel> {
  public:
    // The picked item, and a point just under the picked button's left edge (screen
    // coordinates, bottom-left origin).
    using SelectAction = std::function<void(const NativeMenuItem& item, Point at)>;
    using DismissAction = std::function<void()>;

    struct Services {
        platform::Platform& platform;
        const StringTable& strings;
    };

    static constexpr std::string_view panelIdentifier = "Quorvane.hiddenItemsPanel";
    static constexpr double widestPanel = 420;
    static constexpr double distanceBelowButton = 6;
    static constexpr double screenInset = 8;
    static constexpr double pickPointOffset = 3;

    static std::shared_ptr<HiddenItemsPanel> create(Services services);
    HiddenItemsPanel(const HiddenItemsPanel&) = delete;
    HiddenItemsPanel& operator=(const HiddenItemsPanel&) = delete;
    ~HiddenItemsPanel() override;

    // Shows the panel under `below`'s button, or refreshes it when it is shown; replaces the
    // callbacks. Does nothing while the button has no window or no screen can be found.
    void present(std::vector<NativeMenuItem> items, ShelfLoading loading,
                 std::optional<std::string> message,
                 const std::shared_ptr<platform::StatusItem>& below, SelectAction onSelect,
                 DismissAction onDismiss);
    // Safe while the panel is not shown.
    void close();
    bool isVisible() const;

    // The action of every item button.
    void selectItem(platform::Button& sender);

    const ShelfPanel& panel() const { return panel_; }
    const std::vector<NativeMenuItem>& items() const { return items_; }

    // Window delegate.
    void windowDidResignKey(platform::Window& window) override;
    void cancelOperation(platform::Window& window) override;

  private:
    explicit HiddenItemsPanel(Services services);
    void setUp();
    void installMonitors();
    void removeMonitors();
    std::optional<platform::ApplicationEvent> localEvent(const platform::ApplicationEvent& event);
    void globalEvent(const platform::ApplicationEvent& event);
    // The anchor button's rectangle in screen coordinates; none once it or its window is gone.
    std::optional<Rect> anchorRect() const;
    // Whether the pointer is on the anchor button (a gone button counts as elsewhere).
    bool pointerOnAnchor() const;
    std::optional<platform::Screen> screenFor(const Rect& anchor,
                                              platform::StatusBarWindow& buttonWindow) const;

    Services services_;
    ShelfPanel panel_;
    ShelfContentView content_;
    std::optional<platform::EventMonitorToken> localMonitor_;
    std::optional<platform::EventMonitorToken> globalMonitor_;
    DismissAction onDismiss_;
    SelectAction onSelect_;
    std::vector<NativeMenuItem> items_;
    std::weak_ptr<platform::StatusItem> anchor_;
};

}  // namespace quorvane
