#pragma once

// What the layout editor draws over its content while a tile is dragged: the insertion line
// where the tile would land, and a floating label with the dragged item's title beside the
// pointer. Both are shapes of one layer, so following the pointer lays nothing out again. It
// takes no clicks and is no accessibility element; without a drag it draws nothing.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "base/Geometry.h"
#include "editor/EditorViewKit.h"
#include "platform/Containers.h"
#include "platform/Controls.h"
#include "platform/DrawnLayer.h"

namespace quorvane {

class EditorDragFeedback {
  public:
    static constexpr double lineCornerRadius = 1.5;
    // Where the floating label sits from the pointer, and the room around its title.
    static constexpr Point labelOffset{8, 6};
    static constexpr Size labelPadding{10, 5};

    explicit EditorDragFeedback(const EditorViewKit& kit);

    const std::shared_ptr<platform::DrawnLayer>& view() const { return layer_; }
    // What is drawn now.
    const std::optional<Rect>& line() const { return line_; }
    const std::optional<Rect>& floatingLabel() const { return label_; }
    const std::string& floatingTitle() const { return title_; }

    // `point` and `line` in the content's coordinates; no line when the point has no slot.
    void show(const std::string& title, Point point, const std::optional<Rect>& line);
    void hide();

  private:
    void draw();

    std::shared_ptr<platform::DrawnLayer> layer_;
    // Measures the title as the platform sets it; never shown.
    std::shared_ptr<platform::Label> measure_;
    std::string title_;
    Size titleSize_{};
    std::optional<Rect> line_;
    std::optional<Rect> label_;
};

}  // namespace quorvane
