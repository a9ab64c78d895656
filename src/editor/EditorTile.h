#pragma once

// One item's tile in the layout editor: its picture fitted into 26 × 26 points (with a lock
// badge when the system keeps it in place) over its title on one line, 58 points high and as
// wide as its grid column. A movable item's tile is pressed and dragged through the drag
// surface above it; a fixed item's tile is a button of its own that opens the lock popover.
// The tile reports its frame in the editor's content coordinates.
//
// Tiles are kept by item identifier for as long as the item is shown, so an update that brings
// the same item again changes only what differs. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/Geometry.h"
#include "base/StringTable.h"
#include "editor/EditorViewKit.h"
#include "items/NativeMenuItem.h"
#include "platform/Containers.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/Workspace.h"

namespace quorvane {

class EditorTile : public std::enable_shared_from_this<EditorTile> {
  public:
    struct Services {
        const EditorViewKit& kit;
        platform::Graphics& graphics;
        platform::Workspace& workspace;
        const StringTable& strings;
    };
    using Select = std::function<void(const std::string& id)>;

    static constexpr std::string_view identifierPrefix = "Quorvane.item.";
    static constexpr double height = 58;
    static constexpr double imageSide = 26;
    static constexpr double spacing = 5;
    static constexpr double cornerRadius = 6;
    static constexpr Point badgeOffset{4, 2};

    // `space` is the view whose coordinates the frame is reported in; `framed` runs after each
    // report.
    static std::shared_ptr<EditorTile> make(Services services, const NativeMenuItem& item,
                                            std::weak_ptr<platform::View> space, Select select,
                                            std::function<void()> framed);
    EditorTile(const EditorTile&) = delete;
    EditorTile& operator=(const EditorTile&) = delete;

    const std::shared_ptr<platform::StackView>& view() const { return view_; }
    const NativeMenuItem& item() const { return item_; }
    // The title the tile shows.
    const std::string& title() const { return title_; }
    // The last frame reported, if any.
    const std::optional<Rect>& frame() const { return frame_; }

    void update(const NativeMenuItem& item);

  private:
    class Press;

    EditorTile(Services services, const NativeMenuItem& item, Select select);
    void build();
    void show(const NativeMenuItem& item);

    Services services_;
    NativeMenuItem item_;
    std::string title_;
    Select select_;
    std::function<void()> framed_;
    std::optional<Rect> frame_;
    std::shared_ptr<Press> press_;
    std::shared_ptr<platform::StackView> view_;
    std::shared_ptr<platform::ImageView> image_;
    std::shared_ptr<platform::ImageView> badge_;
    std::shared_ptr<platform::Label> caption_;
};

}  // namespace quorvane
