#pragma once

// The layout editor's window and what opening, finishing and closing it does. The window is
// made the first time the editor is shown and kept (closing hides it); it hosts a LayoutEditor
// and is its own delegate.
//
// - showEditor: arranging on, the model active and refreshed (its message cleared, a failed
//   recovery not retried), "hasShownLayoutEditor" stored, the application activated and the
//   window made key and brought to the front.
// - closeEditor, cancel and the window's close button do nothing while the model is moving.
// - finishEditing applies the pending moves; on success the hidden section folds and the
//   window closes once it did; a failure before 27.0.0 brings the window back unless it is
//   miniaturised (the drags took the pointer elsewhere).
// - Closing: the model closes, arranging ends and shelf mode begins again.
// - Becoming key refreshes the model, keeping its message: access may have changed meanwhile.
//
// Main thread only. The editor's buttons hold the host weakly. Make it with make().

#include <functional>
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

class LayoutEditorWindow : public platform::WindowDelegate,
                           public std::enable_shared_from_this<LayoutEditorWindow> {
  public:
    struct Services {
        RunLoop& loop;
        platform::Platform& platform;
        const StringTable& strings;
    };

    static constexpr std::string_view identifier = "Quorvane.editor";
    static constexpr std::string_view frameAutosaveName = "LayoutEditor";
    static constexpr std::string_view shownKey = "hasShownLayoutEditor";
    static constexpr Size contentSize{610, 480};
    static constexpr platform::WindowStyleMask style =
        platform::windowStyle::titled | platform::windowStyle::closable |
        platform::windowStyle::miniaturizable | platform::windowStyle::resizable;

    // `reopen` is the editor's relaunch action, which the owner provides.
    static std::shared_ptr<LayoutEditorWindow> make(Services services,
                                                    std::shared_ptr<MenuBarController> bar,
                                                    LayoutEditorModel& model,
                                                    std::function<void()> reopen);
    LayoutEditorWindow(const LayoutEditorWindow&) = delete;
    LayoutEditorWindow& operator=(const LayoutEditorWindow&) = delete;
    ~LayoutEditorWindow() override;

    void showEditor();
    void closeEditor();
    void finishEditing();
    // The editor's Cancel: closes the window unless the model is moving.
    void cancelEditing();

    // None until the editor was first shown.
    const std::shared_ptr<platform::Window>& window() const { return window_; }
    LayoutEditor* editor() const { return editor_.get(); }

    // platform::WindowDelegate
    bool windowShouldClose(platform::Window& window) override;
    void windowWillClose(platform::Window& window) override;
    void windowDidBecomeKey(platform::Window& window) override;

  private:
    LayoutEditorWindow(Services services, std::shared_ptr<MenuBarController> bar,
                       LayoutEditorModel& model, std::function<void()> reopen);
    void makeWindow();
    void finished(bool confirmed);

    Services services_;
    std::shared_ptr<MenuBarController> bar_;
    LayoutEditorModel& model_;
    std::function<void()> reopen_;
    std::unique_ptr<LayoutEditor> editor_;
    std::shared_ptr<platform::Window> window_;
};

}  // namespace quorvane
