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
// scroll position survive every update of the model.
//
// Main thread only. It observes the model and the controller for as long as it lives.

#include <functional>
#include <memory>

#include "base/Geometry.h"
#include "base/RunLoop.h"
#include "base/StringTable.h"
#include "editor/LayoutEditorModel.h"
#include "menubar/MenuBarController.h"
#include "platform/Platform.h"
#include "platform/View.h"

namespace quorvane {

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

  private:
    class Views;
    std::unique_ptr<Views> views_;
};

}  // namespace quorvane
