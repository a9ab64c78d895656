/*
 * Builds the editor first and then the window that hosts its view, an order set by the declaration
 * order of the members. Destruction runs the other way, so this object lets go of the window
 * before the editor is destroyed.
 */
#include "app/LayoutEditorWindow.h"

namespace quorvane {

LayoutEditorWindow::LayoutEditorWindow(Services services, std::shared_ptr<MenuBarController> bar,
                                       LayoutEditorModel& model, LayoutEditor::Actions actions,
                                       std::weak_ptr<platform::WindowDelegate> delegate)
    : editor_(std::make_unique<LayoutEditor>(
          LayoutEditor::Services{services.loop, services.platform, services.strings},
          std::move(bar), model, std::move(actions))),
      window_(services.platform.userInterface.makeWindow(Rect({0, 0}, contentSize), style,
                                                         platform::BackingStore::buffered,
                                                         platform::WindowCreation::deferred)) {
    window_->setTitle(services.strings.text("editor.title"));
    // Closing must leave the window usable, since the same one is shown again.
    window_->setReleasedWhenClosed(false);
    window_->setContentMinSize(LayoutEditor::minimumSize);
    window_->setContentView(editor_->view());
    // Centring comes before the autosave name, so that a saved frame replaces the centred one and
    // not the reverse.
    window_->center();
    window_->setFrameAutosaveName(std::string(frameAutosaveName));
    window_->setAccessibilityIdentifier(std::string(identifier));
    window_->setDelegate(std::move(delegate));
}

LayoutEditorWindow::~LayoutEditorWindow() {
    // The window is shared and may outlive this object, so it is detached from its delegate before
    // it is taken off the screen.
    window_->setDelegate({});
    window_->orderOut();
}

}  // namespace quorvane
