#pragma once

// One section of the layout editor: a rounded box with the section's title and symbol, and
// either its empty text or a grid of its items' tiles (adaptive columns 74 to 88 points wide).
// The box is tinted for the visible section, outlined dashed for the hidden one and solid for
// the others, and outlined in the accent colour while a drag would drop into it. It reports its
// frame in the editor's content coordinates.
//
// Main thread only. The tiles belong to the editor; the zone only arranges them.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "editor/EditorViewKit.h"
#include "items/NativeMenuSection.h"
#include "platform/Containers.h"
#include "platform/Controls.h"

namespace quorvane {

class MenuBarZone : public std::enable_shared_from_this<MenuBarZone> {
  public:
    struct Heading {
        NativeMenuSection section;
        std::string title;
        std::string symbol;
        std::string empty;
    };

    static constexpr std::string_view identifierPrefix = "Quorvane.zone.";
    static constexpr double padding = 14;
    static constexpr double spacing = 10;
    static constexpr double cornerRadius = 12;
    static constexpr double emptyMinimumHeight = 66;
    static constexpr platform::StackView::GridColumns columns{74, 88};
    static constexpr double columnSpacing = 4;
    static constexpr double rowSpacing = 6;

    static std::shared_ptr<MenuBarZone> make(const EditorViewKit& kit, Heading heading,
                                             std::weak_ptr<platform::View> space);
    MenuBarZone(const MenuBarZone&) = delete;
    MenuBarZone& operator=(const MenuBarZone&) = delete;

    NativeMenuSection section() const { return section_; }
    const std::shared_ptr<platform::StackView>& view() const { return view_; }
    // The box's last reported frame.
    const std::optional<Rect>& frame() const { return frame_; }

    void setShown(bool shown);
    // Arranges these tiles, moving in those shown elsewhere before.
    void setTiles(const std::vector<std::shared_ptr<platform::View>>& tiles);
    void setTargeted(bool targeted);

    // The box's background and border.
    static platform::LayerStyle style(NativeMenuSection section, bool targeted);

  private:
    MenuBarZone(const EditorViewKit& kit, Heading heading);

    NativeMenuSection section_;
    bool targeted_ = false;
    std::optional<Rect> frame_;
    std::shared_ptr<platform::StackView> view_;
    std::shared_ptr<platform::StackView> emptyBox_;
    std::shared_ptr<platform::Label> empty_;
    std::shared_ptr<platform::StackView> grid_;
};

}  // namespace quorvane
