#include "app/LayoutEditorWindow.h"

#include "base/PropertyList.h"
#include "base/WeakCallback.h"

namespace quorvane {

std::shared_ptr<LayoutEditorWindow> LayoutEditorWindow::make(Services services,
                                                             std::shared_ptr<MenuBarController> bar,
                                                             LayoutEditorModel& model,
                                                             std::function<void()> reopen) {
    return std::shared_ptr<LayoutEditorWindow>(
        new LayoutEditorWindow(services, std::move(bar), model, std::move(reopen)));
}

LayoutEditorWindow::LayoutEditorWindow(Services services, std::shared_ptr<MenuBarController> bar,
                                       LayoutEditorModel& model, std::function<void()> reopen)
    : services_(services), bar_(std::move(bar)), model_(model), reopen_(std::move(reopen)) {}

LayoutEditorWindow::~LayoutEditorWindow() {
    if (window_) {
        window_->setDelegate({});
        window_->orderOut();
    }
}

void LayoutEditorWindow::makeWindow() {
    const auto self = shared_from_this();
    editor_ = std::make_unique<LayoutEditor>(
        LayoutEditor::Services{services_.loop, services_.platform, services_.strings}, bar_, model_,
        LayoutEditor::Actions{
            .reopen = weakly(self, [](LayoutEditorWindow& host) { host.reopen_(); }),
            .cancel = weakly(self, [](LayoutEditorWindow& host) { host.cancelEditing(); }),
            .finish = weakly(self, [](LayoutEditorWindow& host) { host.finishEditing(); })});

    window_ = services_.platform.userInterface.makeWindow(Rect({0, 0}, contentSize), style,
                                                          platform::BackingStore::buffered,
                                                          platform::WindowCreation::deferred);
    window_->setTitle(services_.strings.text("editor.title"));
    window_->setReleasedWhenClosed(false);
    window_->setContentMinSize(LayoutEditor::minimumSize);
    window_->setContentView(editor_->view());
    window_->center();
    window_->setFrameAutosaveName(std::string(frameAutosaveName));
    window_->setAccessibilityIdentifier(std::string(identifier));
    window_->setDelegate(weak_from_this());
}

void LayoutEditorWindow::showEditor() {
    bar_->setArranging(true);
    if (!window_) {
        makeWindow();
    }
    model_.setActive(true);
    model_.refresh(LayoutEditorModel::MessageReset::clear, LayoutEditorModel::RecoveryRetry::no);
    services_.platform.userDefaults.set(shownKey, PropertyList(true));
    services_.platform.application.activateIgnoringOtherApps(true);
    window_->makeKeyAndOrderFront();
}

void LayoutEditorWindow::closeEditor() {
    if (model_.moving().get() || !window_) {
        return;
    }
    window_->close();
}

void LayoutEditorWindow::cancelEditing() {
    closeEditor();
}

void LayoutEditorWindow::finishEditing() {
    if (!window_ || !window_->isVisible() || model_.moving().get()) {
        return;
    }
    model_.applyChanges(window_->ref(),
                        weakly(shared_from_this(), [](LayoutEditorWindow& host, bool confirmed) {
                            host.finished(confirmed);
                        }));
}

void LayoutEditorWindow::finished(bool confirmed) {
    if (!window_ || !window_->isVisible()) {
        return;
    }
    if (confirmed) {
        bar_->foldNative();
        if (bar_->folded().get()) {
            closeEditor();
        }
        return;
    }
    // The drags of an older system leave another application in front.
    if (!model_.isTableMode() && !window_->isMiniaturized()) {
        services_.platform.application.activateIgnoringOtherApps(true);
        window_->makeKeyAndOrderFront();
    }
}

bool LayoutEditorWindow::windowShouldClose(platform::Window&) {
    return !model_.moving().get();
}

void LayoutEditorWindow::windowWillClose(platform::Window&) {
    if (editor_) {
        editor_->disappear();
    }
    model_.close();
    bar_->setArranging(false);
    bar_->beginUsingShelf();
}

void LayoutEditorWindow::windowDidBecomeKey(platform::Window&) {
    model_.refresh(LayoutEditorModel::MessageReset::keep, LayoutEditorModel::RecoveryRetry::no);
}

}  // namespace quorvane
