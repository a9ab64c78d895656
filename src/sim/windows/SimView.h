#pragma once

// A plain view of the simulated platform, and the base of every other kind: the tree, frames
// and bounds, coordinate conversion, hit testing, mouse handling, sizing for stacks and the
// frame reports. Subclasses add their content and override the sizing and layout hooks.
//
// Main thread only. A superview holds its subviews; a view points to its superview and window
// without holding them, and both pointers are cleared when it leaves them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/View.h"
#include "sim/windows/StackLayout.h"

namespace quorvane {
class RunLoop;
}

namespace quorvane::sim {

class SimWindow;

enum class ViewKind {
    plain,
    visualEffect,
    scroll,
    clip,
    stack,
    imageView,
    button,
    label,
    progress,
    drawnLayer,
    menuContent,
};

class SimView : public virtual platform::View, public std::enable_shared_from_this<SimView> {
  public:
    explicit SimView(const Rect& frame = {});
    ~SimView() override;
    SimView(const SimView&) = delete;
    SimView& operator=(const SimView&) = delete;

    // The simulated view behind a platform view; throws std::invalid_argument for a view the
    // simulated platform did not make.
    static SimView& of(platform::View& view);
    static const SimView& of(const platform::View& view);
    static std::shared_ptr<SimView> of(const std::shared_ptr<platform::View>& view);

    virtual ViewKind kind() const { return ViewKind::plain; }

    // platform::View
    std::vector<std::shared_ptr<platform::View>> subviews() const override;
    void addSubview(std::shared_ptr<platform::View> view) override;
    void setSubviews(std::vector<std::shared_ptr<platform::View>> views) override;
    void removeFromSuperview() override;
    platform::View* superview() const override { return parent_; }
    platform::Window* window() const override;
    platform::ScrollView* enclosingScrollView() const override;
    Rect frame() const override { return frame_; }
    void setFrame(const Rect& frame) override;
    Rect bounds() const override { return Rect(boundsOrigin_, frame_.size()); }
    bool isFlipped() const override { return flipped_; }
    void setFlipped(bool flipped) override;
    Rect visibleRect() const override;
    bool isHidden() const override { return hidden_; }
    void setHidden(bool hidden) override;
    platform::SizeConstraints sizeConstraints() const override { return constraints_; }
    void setSizeConstraints(const platform::SizeConstraints& constraints) override;
    platform::LayerStyle layerStyle() const override { return layer_; }
    void setLayerStyle(const platform::LayerStyle& style) override { layer_ = style; }
    Point convertPointTo(Point point, const platform::View* view) const override;
    Point convertPointFrom(Point point, const platform::View* view) const override;
    Rect convertRectTo(const Rect& rect, const platform::View* view) const override;
    Rect convertRectFrom(const Rect& rect, const platform::View* view) const override;
    void layoutSubtreeIfNeeded() override;
    void setFrameReport(std::weak_ptr<platform::View> space, FrameReport report) override;
    bool allowsHitTesting() const override { return allowsHitTesting_; }
    void setAllowsHitTesting(bool allows) override { allowsHitTesting_ = allows; }
    void setEventHandler(std::weak_ptr<platform::ViewEventHandler> handler) override {
        handler_ = std::move(handler);
    }
    std::string accessibilityIdentifier() const override { return identifier_; }
    void setAccessibilityIdentifier(std::string identifier) override {
        identifier_ = std::move(identifier);
    }
    std::optional<std::string> accessibilityLabel() const override { return label_; }
    void setAccessibilityLabel(std::optional<std::string> label) override {
        label_ = std::move(label);
    }
    std::optional<std::string> accessibilityHelp() const override { return help_; }
    void setAccessibilityHelp(std::optional<std::string> help) override { help_ = std::move(help); }
    bool isAccessibilityElement() const override { return accessibilityElement_; }
    void setAccessibilityElement(bool isElement) override { accessibilityElement_ = isElement; }
    std::optional<std::string> toolTip() const override { return toolTip_; }
    void setToolTip(std::optional<std::string> toolTip) override { toolTip_ = std::move(toolTip); }

    // The tree as the window server walks it.
    const std::vector<std::shared_ptr<SimView>>& children() const { return children_; }
    SimView* parent() const { return parent_; }
    SimWindow* simWindow() const { return window_; }
    // Whether the view or an ancestor is hidden.
    bool isHiddenOrHasHiddenAncestor() const;
    // The root of a window's tree joins it (or leaves it, with none).
    void moveToWindow(SimWindow* window);

    // Sizing: the ranges a stack arranges the view in, from its content and its constraints.
    AxisRange widthRange() const;
    AxisRange heightRange(double width) const;
    // The ideal size within `widthLimit`.
    Size fittingSize(double widthLimit) const;
    Size fittingSize() const override { return fittingSize(platform::unlimited); }
    // Sets the frames of what the view arranges, then lays out its subviews.
    virtual void layoutSubviews();
    // A frame set by the platform's layout (it does not ask for another pass).
    void setFrameFromLayout(const Rect& frame);
    // Asks the window for a layout pass, and forgets the sizes measured for the view and its
    // ancestors (every change that can alter a size asks for one).
    void setNeedsLayout();
    // Calls (on `loop`) the reports of the subtree whose frames changed.
    void deliverFrameReports(RunLoop& loop);

    // Hit testing: the deepest view that takes a click at `point` in the superview's coordinates.
    SimView* hitTest(Point point);
    // Whether the view handles mouse events itself (others pass them to their superview).
    virtual bool handlesMouse() const;
    virtual void mouseDown(const platform::ApplicationEvent& event);
    virtual void mouseDragged(const platform::ApplicationEvent& event);
    virtual void mouseUp(const platform::ApplicationEvent& event);
    // A move with no button down; only views that track the pointer (menus) are sent one.
    virtual void mouseMoved(const platform::ApplicationEvent& event) { (void)event; }
    // Scrolls the enclosing scroll view unless the view's handler does otherwise.
    void scrollWheel(const platform::ApplicationEvent& event);

  protected:
    // The size of the view's content; `widthLimit` is the room it may wrap into.
    virtual Size measureContent(double widthLimit) const;
    // Whether the content may be given less room than it wants, along each axis.
    virtual bool compressesWidth() const { return false; }
    virtual bool compressesHeight() const { return false; }
    // The ranges before the view's constraints; by default from the content size.
    virtual AxisRange naturalWidth() const;
    virtual AxisRange naturalHeight(double width) const;
    // Whether the sizes measured may be kept until the next setNeedsLayout(); a view whose size
    // follows state that does not ask for layout answers false.
    virtual bool keepsMeasuredSizes() const { return true; }
    // Called when a subview leaves this view.
    virtual void subviewRemoved(SimView& view) { (void)view; }
    // Scrolls by the event's deltas; a scroll view overrides it.
    virtual void scrollBy(const platform::ApplicationEvent& event);
    void setBoundsOrigin(Point origin);
    // Adds a subview the view makes for itself.
    void attach(std::shared_ptr<SimView> view);
    std::shared_ptr<platform::ViewEventHandler> handler() const { return handler_.lock(); }

  private:
    struct FrameReportEntry {
        std::weak_ptr<platform::View> space;
        FrameReport report;
        std::optional<Rect> last;
    };

    SimView* standardHitTest(Point point);
    void detach(SimView& view);
    Point toSuperview(Point point) const;
    Point fromSuperview(Point point) const;
    Point toWindow(Point point) const;
    Point fromWindow(Point point) const;
    bool isParentFlipped() const;
    void forgetWindow();

    Rect frame_;
    Point boundsOrigin_;
    bool flipped_ = false;
    bool hidden_ = false;
    bool allowsHitTesting_ = true;
    bool accessibilityElement_ = false;
    platform::SizeConstraints constraints_;
    platform::LayerStyle layer_;
    std::weak_ptr<platform::ViewEventHandler> handler_;
    std::string identifier_;
    std::optional<std::string> label_;
    std::optional<std::string> help_;
    std::optional<std::string> toolTip_;
    std::optional<FrameReportEntry> frameReport_;
    // Sizes measured since the last change: a layout pass measures each view once per width
    // for every stack around it, and most of the tree does not change between passes.
    struct MeasuredHeight {
        double width;
        AxisRange height;
    };
    mutable std::optional<AxisRange> measuredWidth_;
    mutable std::vector<MeasuredHeight> measuredHeights_;
    std::vector<std::shared_ptr<SimView>> children_;
    SimView* parent_ = nullptr;
    SimWindow* window_ = nullptr;
};

// The intersection of two rectangles; empty (at the origin) when they do not meet.
Rect intersection(const Rect& a, const Rect& b);

}  // namespace quorvane::sim
