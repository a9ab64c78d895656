#pragma once

// A popover of the simulated platform: a window of its own beside the anchor rectangle, on the
// preferred side when the screen has room there and on the opposite side otherwise, kept on the
// screen along the other axis. Its arrow points at the anchor's middle. It sits at least at the
// floating level, above the window of its anchor, and closes when that window leaves the screen.

#include <memory>
#include <optional>

#include "platform/Popover.h"

namespace quorvane::sim {

class SimView;
class SimWindow;
class WindowServer;

class SimPopover final : public platform::Popover, public std::enable_shared_from_this<SimPopover> {
  public:
    // The gap the arrow bridges between the anchor and the popover.
    static constexpr double arrowLength = 12;

    // The side of the anchor the popover is on (in screen terms).
    enum class Side { above, below, left, right };

    explicit SimPopover(WindowServer& server) : server_(server) {}
    ~SimPopover() override;
    SimPopover(const SimPopover&) = delete;
    SimPopover& operator=(const SimPopover&) = delete;

    std::shared_ptr<platform::View> contentView() const override;
    void setContentView(std::shared_ptr<platform::View> view) override;
    std::optional<Size> contentSize() const override { return contentSize_; }
    void setContentSize(std::optional<Size> size) override;
    Behavior behavior() const override { return behavior_; }
    void setBehavior(Behavior behavior) override { behavior_ = behavior; }
    void setDelegate(std::weak_ptr<platform::PopoverDelegate> delegate) override {
        delegate_ = std::move(delegate);
    }
    void show(const Rect& rect, platform::View& view, platform::RectEdge edge) override;
    void close() override;
    bool isShown() const override { return shown_; }

    SimWindow* window() const { return window_.get(); }
    SimWindow* anchorWindow() const;
    Side placement() const { return side_; }
    // The tip of the arrow on the anchor's edge, in screen coordinates.
    Point arrowTip() const { return arrowTip_; }

  private:
    // Sizes and places the window from the anchor; answers false when the anchor is gone.
    bool position();

    WindowServer& server_;
    std::shared_ptr<SimView> content_;
    std::optional<Size> contentSize_;
    Behavior behavior_ = Behavior::applicationDefined;
    std::weak_ptr<platform::PopoverDelegate> delegate_;
    std::shared_ptr<SimWindow> window_;
    std::weak_ptr<SimView> anchor_;
    Rect anchorRect_;
    platform::RectEdge edge_ = platform::RectEdge::maxY;
    Side side_ = Side::above;
    Point arrowTip_;
    bool shown_ = false;
};

}  // namespace quorvane::sim
