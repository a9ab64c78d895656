/*
 * Builds the application's objects in launch() and afterwards passes requests on to them. The
 * order of the steps matters: the callbacks and the editor need the controller, and restoring the
 * shelf item comes last so that a failure has somewhere to be reported. The table is shared with
 * the shelf, the shelf belongs to the controller, and the editor's model works on both the
 * controller and the shelf.
 */
#include "app/MenuBarApplication.h"

#include "base/Error.h"
#include "base/WeakCallback.h"
#include "visibility/LegacySwitchRecovery.h"

namespace quorvane {

std::shared_ptr<MenuBarApplication> MenuBarApplication::launch(Services services) {
    // The steps are not in the constructor because they call shared_from_this(), which works only
    // once a shared_ptr owns the object.
    std::shared_ptr<MenuBarApplication> application(new MenuBarApplication(services));
    application->makeObjects();
    application->wireCallbacks();
    application->makeEditor();
    application->restoreShelfItem();
    return application;
}

MenuBarApplication::MenuBarApplication(Services services)
    : services_(services), alerts_({services.loop, services.platform}) {}

MenuBarApplication::~MenuBarApplication() = default;

void MenuBarApplication::makeObjects() {
    auto& p = services_.platform;
    table_ = std::make_shared<MenuBarPositionTable>(
        MenuBarPositionTable::systemFile(p.files.homeDirectory()),
        MenuBarPositionTable::Services{p.userDefaults, p.preferences, p.bookmarks, p.files,
                                       p.openPanel, services_.strings});
    auto shelf = std::make_unique<HiddenItemsShelf>(
        HiddenItemsShelf::Services{services_.loop, p, services_.strings}, table_);
    // Taken before the move below hands the shelf over; from then on this plain pointer is good
    // only while the controller keeps the shelf.
    shelf_ = shelf.get();
    controller_ =
        MenuBarController::create({services_.loop, p, services_.strings}, std::move(shelf));
}

void MenuBarApplication::wireCallbacks() {
    // The controller stores these callbacks and this object holds the controller, so a strong
    // capture would be a cycle that keeps both alive.
    const auto self = shared_from_this();
    controller_->setWarnAboutOrder(weakly(self, [](MenuBarApplication& application) {
        const StringTable& strings = application.services_.strings;
        application.alerts_.show(strings.text("order.title"), strings.text("order.detail"));
    }));
    controller_->setReportShelfError(
        weakly(self, [](MenuBarApplication& application, const std::string& text) {
            application.alerts_.show(application.services_.strings.text("shelf.error"), text);
        }));
}

void MenuBarApplication::makeEditor() {
    auto& p = services_.platform;
    // The model is given the shelf by reference, so makeObjects() must have run and the shelf must
    // stay in place while the model uses it.
    editorModel_ = std::make_unique<LayoutEditorModel>(
        LayoutEditorModel::Services{services_.loop, p, services_.strings}, controller_, *shelf_,
        LegacySwitchRecovery::make(services_.loop, p, services_.strings));
    editorWindow_ = LayoutEditorWindow::make(
        {services_.loop, p, services_.strings}, controller_, *editorModel_,
        weakly(shared_from_this(),
               [](MenuBarApplication& application) { application.reopenEditor(); }));
}

void MenuBarApplication::reopenEditor() {
    const StringTable& strings = services_.strings;
    alerts_.show(strings.text("editor.reopen.error"), strings.text("editor.reopen.advice"));
}

void MenuBarApplication::restoreShelfItem() {
    // An Error is reported and the launch goes on; an exception of another type would leave
    // launch().
    try {
        table_->restoreShelfItem();
    } catch (const Error& error) {
        // It stays on record: the shelf's next undo tries again.
        if (const auto& report = controller_->reportShelfError()) {
            report(error.localizedDescription(services_.strings));
        }
    }
}

void MenuBarApplication::beginUsingShelf() {
    controller_->beginUsingShelf();
}

void MenuBarApplication::showEditor() {
    editorWindow_->showEditor();
}

void MenuBarApplication::terminate() {
    controller_->removeItems();
}

}  // namespace quorvane
