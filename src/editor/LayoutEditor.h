#pragma once

// The content of the layout editor window: the menu bar's items in a visible, a hidden and (when
// it has items) a between section, moved by dragging tiles or through a tile's popover; what is
// missing when Accessibility or mouse control is not allowed or the hidden section is folded
// away; the progress and the result of an apply; refresh, cancel and done. Every change goes
// through the model; the view keeps only the frames of its sections and tiles, the drag under
// way and the tile whose popover is open.
//
// The long-lived parts (the scroll view, the drag surface, the feedback layer) stay for the
// life of the view, and tiles are reused by item identifier, so a drag, an open popover and the
// scroll position survive every update of the model. Changes of the model and the controller
// are gathered into one update on the next turn of the run loop.
//
// Main thread only. It observes the model and the controller for as long as it lives.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/Geometry.h"
#include "base/RunLoop.h"
#include "base/StringTable.h"
#include "editor/EditorDrag.h"
#include "editor/LayoutEditorModel.h"
#include "items/NativeMenuItem.h"
#include "menubar/MenuBarController.h"
#include "platform/Platform.h"
#include "platform/View.h"

namespace quorvane {

class EditorDragFeedback;

class LayoutEditor {
  public:
    struct Services {
        RunLoop& loop;
        platform::Platform& platform;
        const StringTable& strings;
    };
    // What the window's owner does for the editor's buttons.
    struct Actions {
        std::function<void()> reopen;
        std::function<void()> cancel;
        std::function<void()> finish;
    };

    static constexpr std::string_view scrollIdentifier = "Quorvane.editor.scroll";
    static constexpr Size minimumSize{470, 425};
    static constexpr Size idealSize{610, 460};

    LayoutEditor(Services services, std::shared_ptr<MenuBarController> bar,
                 LayoutEditorModel& model, Actions actions);
    LayoutEditor(const LayoutEditor&) = delete;
    LayoutEditor& operator=(const LayoutEditor&) = delete;
    ~LayoutEditor();

    // The window's content view.
    std::shared_ptr<platform::View> view() const;
    // The window went away: the drag under way ends.
    void disappear();

    // What the view holds.
    const std::optional<EditorDrag>& drag() const;
    // The item whose popover is open.
    const std::optional<std::string>& choice() const;
    // The sections' and the tiles' frames in the content's coordinates, as last reported.
    std::map<NativeMenuSection, Rect> frames() const;
    std::map<std::string, Rect> tiles() const;
    // The scroll view's document: the content, with the drag surface and the feedback over it.
    std::shared_ptr<platform::View> content() const;
    const EditorDragFeedback& feedback() const;

  private:
    class Views;
    std::shared_ptr<Views> views_;
};

}  // namespace quorvane
