#pragma once

// What the layout editor draws over its content while a tile is dragged: the insertion line
// where the tile would land, and a floating label with the dragged item's title beside the
// pointer. It takes no clicks and is no accessibility element; without a drag nothing shows.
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
    // Where the floating label sits from the pointer.
    static constexpr Point labelOffset{8, 6};
    static constexpr platform::Padding labelPadding{5, 10, 5, 10};
    // Larger than half the label's height: the ends are round.
    static constexpr double capsuleRadius = 100;

    explicit EditorDragFeedback(const EditorViewKit& kit);

    const std::shared_ptr<platform::StackView>& view() const { return view_; }
    const std::shared_ptr<platform::DrawnLayer>& lineLayer() const { return lineLayer_; }
    const std::shared_ptr<platform::StackView>& floatingLabel() const { return capsule_; }
    const std::shared_ptr<platform::Label>& floatingTitle() const { return title_; }

    // `point` and `line` in the content's coordinates; no line when the point has no slot.
    void show(const std::string& title, Point point, const std::optional<Rect>& line);
    void hide();

  private:
    std::shared_ptr<platform::StackView> view_;
    std::shared_ptr<platform::DrawnLayer> lineLayer_;
    std::shared_ptr<platform::StackView> holder_;
    std::shared_ptr<platform::StackView> capsule_;
    std::shared_ptr<platform::Label> title_;
};

}  // namespace quorvane
