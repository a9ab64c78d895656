#pragma once

// The layout editor's drag surface: a transparent view laid over the editor's scrolling content
// that turns mouse gestures over tiles into four actions. It tells a click on a tile from a
// drag (4 points of movement, or a vertical scroll while pressed), reports the pointer while
// dragging on a 1/60 s timer of the run loop, scrolls the content when the pointer nears the top
// or bottom edge of the visible part, and reports the drop (inside the visible part), the click
// or the cancellation (released elsewhere, the window no longer key, the surface leaving its
// window). Clicks where no tile lies fall through to the views below.
//
// Everything is in the surface's own coordinates, which are flipped (y grows downwards).
//
// Main thread only. The editor replaces the description (`setActions`) on every update; a drag
// under way goes on with the new one.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/Geometry.h"
#include "base/RunLoop.h"
#include "base/Time.h"
#include "platform/UserInterface.h"
#include "platform/View.h"

namespace quorvane {

// What the editor tells the surface: the tiles that may be pressed and dragged, and what to do.
struct EditorDragSurface {
    using Select = std::function<void(const std::string& id)>;
    using Track = std::function<void(const std::string& id, Point point)>;
    using Clear = std::function<void()>;

    std::map<std::string, Rect> tiles;
    Select select;  // press and release on the same tile without dragging
    Track update;   // the pointer moved while dragging that tile
    Track drop;     // the drag ended inside the visible part
    Clear clear;    // the drag was cancelled

    class Surface;
};

// The view that does the work.
class EditorDragSurface::Surface : public platform::ViewEventHandler,
                                   public std::enable_shared_from_this<Surface> {
  public:
    static constexpr double dragThreshold = 4;
    static constexpr Duration tickInterval = seconds(1.0 / 60);
    static constexpr double edgeBandLimit = 40;
    static constexpr double edgeBandShare = 0.25;
    static constexpr double scrollFactor = 0.3;

    // The surface with its view (flipped, no tiles yet).
    static std::shared_ptr<Surface> make(platform::UserInterface& ui, RunLoop& loop);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface() override;

    const std::shared_ptr<platform::View>& view() const { return view_; }
    const std::optional<EditorDragSurface>& actions() const { return actions_; }
    void setActions(EditorDragSurface actions);

    // The tile pressed by the current press, if any.
    const std::optional<std::string>& item() const { return item_; }
    // Whether a drag is under way (its timer runs).
    bool isDragging() const { return timer_.has_value(); }
    const std::optional<Point>& lastPoint() const { return lastPoint_; }
    // The identifier of the tile at `point` (surface coordinates), if any.
    std::optional<std::string> tile(Point point) const;

    // platform::ViewEventHandler
    platform::View* hitTest(platform::View& view, Point point, const HitTestBase& base) override;
    void mouseDown(platform::View& view, const platform::ApplicationEvent& event) override;
    void mouseDragged(platform::View& view, const platform::ApplicationEvent& event) override;
    void mouseUp(platform::View& view, const platform::ApplicationEvent& event) override;
    void scrollWheel(platform::View& view, const platform::ApplicationEvent& event,
                     const Base& base) override;
    void viewWillMoveToWindow(platform::View& view, platform::Window* newWindow) override;

  private:
    Surface(platform::UserInterface& ui, RunLoop& loop);
    void startDrag();
    void scheduleTick();
    void tick();
    void updatePoint();
    void scrollAtEdge();
    void reset();

    RunLoop& loop_;
    std::shared_ptr<platform::View> view_;
    std::optional<EditorDragSurface> actions_;
    std::optional<std::string> item_;
    Point origin_{};
    Point pointer_{};
    std::optional<RunLoop::TimerId> timer_;
    std::optional<Point> lastPoint_;
};

}  // namespace quorvane
