#pragma once

// The layout editor's window: titled, closable, miniaturisable and resizable, 610 × 480 points,
// centred the first time and then where the user left it, hosting a LayoutEditor. Made the
// first time the editor is shown and kept for the life of the application (closing hides it).
// What showing, finishing and closing it does is the application delegate's, which is the
// window's delegate.
//
// Main thread only.

#include <memory>
#include <string_view>

#include "base/RunLoop.h"
#include "base/StringTable.h"
#include "editor/LayoutEditor.h"
#include "editor/LayoutEditorModel.h"
#include "menubar/MenuBarController.h"
#include "platform/Platform.h"
#include "platform/Window.h"

namespace quorvane {

class LayoutEditorWindow {
  public:
    struct Services {
        RunLoop& loop;
        platform::Platform& platform;
        const StringTable& strings;
    };

    static constexpr std::string_view identifier = "Quorvane.editor";
    static constexpr std::string_view frameAutosaveName = "LayoutEditor";
    static constexpr Size contentSize{610, 480};
    static constexpr platform::WindowStyleMask style =
        platform::windowStyle::titled | platform::windowStyle::closable |
        platform::windowStyle::miniaturizable | platform::windowStyle::resizable;

    LayoutEditorWindow(Services services, std::shared_ptr<MenuBarController> bar,
                       LayoutEditorModel& model, LayoutEditor::Actions actions,
                       std::weak_ptr<platform::WindowDelegate> delegate);
    LayoutEditorWindow(const LayoutEditorWindow&) = delete;
    LayoutEditorWindow& operator=(const LayoutEditorWindow&) = delete;
    ~LayoutEditorWindow();

    const std::shared_ptr<platform::Window>& window() const { return window_; }
    LayoutEditor& editor() { return *editor_; }

  private:
    std::unique_ptr<LayoutEditor> editor_;
    std::shared_ptr<platform::Window> window_;
};

}  // namespace quorvane
