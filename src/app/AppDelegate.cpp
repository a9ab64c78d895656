/*
 * Runs the application's life from launch to quit, passing events from the system, the menus and
 * the updater to the menu bar, the shelf and the layout editor. Launch builds these objects,
 * connects their callbacks and then opens either the editor or the shelf. Showing the editor puts
 * the bar in arranging mode, and closing its window ends that mode, whichever way the close began.
 * Quitting, updating and reopening can each collide with work in the editor, so flags and a stored
 * relaunch carry them over until that work is done.
 */
#include "app/AppDelegate.h"

#include <algorithm>
#include <utility>

#include "base/Error.h"
#include "base/FlagScope.h"
#include "base/PropertyList.h"
#include "base/WeakCallback.h"
#include "visibility/LegacySwitchRecovery.h"

namespace quorvane {

using Reset = LayoutEditorModel::MessageReset;
using Retry = LayoutEditorModel::RecoveryRetry;

// The object must be owned by a shared_ptr from the start, because the callbacks, the window and
// the menu items take their weak references from shared_from_this().
std::shared_ptr<AppDelegate> AppDelegate::make(Services services) {
    return std::shared_ptr<AppDelegate>(new AppDelegate(services));
}

// The bar and the editor are made only when launching has finished, so methods that an earlier
// event could reach test for them first.
AppDelegate::AppDelegate(Services services)
    : services_(services),
      alerts_({services.loop, services.platform}),
      updates_(AppUpdates::make({services.platform, services.strings})) {}

AppDelegate::~AppDelegate() = default;

// ---------------------------------------------------------------------------------------------
// Launch

void AppDelegate::applicationDidFinishLaunching() {
    // The order matters: the callbacks need the objects, restoring the shelf item reports its
    // failure through a callback set just before, and the first mode may open the editor, which
    // needs all of them.
    makeObjects();
    wireCallbacks();
    restoreShelfItem();
    installMainMenu();
    updates_->startUpdater();
    chooseFirstMode();
}

void AppDelegate::makeObjects() {
    auto& p = services_.platform;
    table_ = std::make_shared<MenuBarPositionTable>(
        MenuBarPositionTable::systemFile(p.files.homeDirectory()),
        MenuBarPositionTable::Services{p.userDefaults, p.preferences, p.bookmarks, p.files,
                                       p.openPanel, services_.strings});
    auto shelf = std::make_unique<HiddenItemsShelf>(
        HiddenItemsShelf::Services{services_.loop, p, services_.strings}, table_);
    // Taken before the move: the controller owns the shelf from the next line on, and this plain
    // pointer is valid only as long as the controller keeps it.
    shelf_ = shelf.get();
    bar_ = MenuBarController::create({services_.loop, p, services_.strings}, std::move(shelf));
    editor_ = std::make_unique<LayoutEditorModel>(
        LayoutEditorModel::Services{services_.loop, p, services_.strings}, bar_, *shelf_,
        LegacySwitchRecovery::make(services_.loop, p, services_.strings));
}

void AppDelegate::wireCallbacks() {
    updates_->setReminderChanged(
        weakly(bar_, [](MenuBarController& bar, const std::optional<std::string>& version) {
            bar.setAvailableUpdate(version);
            bar.shelfVisibilityChanged();
        }));
    // The delegate holds the objects that store these callbacks, so a strong reference to it in
    // them would form a cycle and neither side would be freed.
    const auto self = shared_from_this();
    updates_->setPostponeRestart(weakly(self, [](AppDelegate& app, std::function<void()> relaunch) {
        return app.postponeRestart(std::move(relaunch));
    }));
    bar_->setShowMenu(weakly(
        self, [](AppDelegate& app, platform::StatusBarButton& button) { app.openMenu(button); }));
    bar_->setWarnAboutOrder(weakly(self, [](AppDelegate& app) {
        const StringTable& strings = app.services_.strings;
        app.alerts_.show(strings.text("order.title"), strings.text("order.detail"));
    }));
    bar_->setReportShelfError(weakly(self, [](AppDelegate& app, const std::string& text) {
        app.alerts_.show(app.services_.strings.text("shelf.error"), text);
    }));
}

void AppDelegate::restoreShelfItem() {
    try {
        // A failure here is reported but does not stop the launch.
        table_->restoreShelfItem();
    } catch (const Error& error) {
        // It stays on record: the shelf's next undo tries again.
        if (const auto& report = bar_->reportShelfError()) {
            report(error.localizedDescription(services_.strings));
        }
    }
}

void AppDelegate::chooseFirstMode() {
    // A pending recovery comes before everything else, even for a user who has seen the editor and
    // would otherwise start with the shelf.
    if (editor_->legacyRecovery().needsRecovery()) {
        showEditor();
        return;
    }
    const auto arguments = services_.platform.systemInfo.arguments();
    // reopen() passes this argument to the new instance, so the editor the user asked for comes up
    // again after the relaunch.
    if (std::ranges::find(arguments, reopenArgument) != arguments.end()) {
        showEditor();
        return;
    }
    // Set by the first showEditor(): a first launch opens the editor, later ones go straight to
    // the shelf.
    if (services_.platform.userDefaults.boolean(editorSeenKey)) {
        bar_->beginUsingShelf();
        return;
    }
    showEditor();
}

// ---------------------------------------------------------------------------------------------
// Application events

void AppDelegate::applicationDidChangeScreenParameters() {
    // The editor is refreshed only when the bar answers that the change matters to it; its old
    // message is cleared with that.
    if (bar_ && bar_->screensChanged() && editor_) {
        editor_->refresh(Reset::clear, Retry::no);
    }
}

void AppDelegate::applicationWillTerminate() {
    if (bar_) {
        bar_->removeItems();
    }
}

// Opens the editor whatever the argument says about visible windows.
bool AppDelegate::applicationShouldHandleReopen(bool) {
    showEditor();
    return true;
}

platform::TerminateReply AppDelegate::applicationShouldTerminate() {
    // Cutting a write short would leave the system's table half changed; the apply's completion
    // answers instead.
    if (editor_ && editor_->writingPositions()) {
        // finished() reads this flag and gives the system the answer promised by "later".
        quitAfterSave_ = true;
        return platform::TerminateReply::later;
    }
    return platform::TerminateReply::now;
}

void AppDelegate::applicationDidBecomeActive() {
    // The user may have granted access in System Settings meanwhile.
    if (!editor_ || !editor_->active() || editor_->moving().get()) {
        return;
    }
    auto& p = services_.platform;
    // Compares the live permission with the one the editor last read and refreshes only on a
    // difference, so merely switching applications does no work. The editor's message is kept.
    if (p.accessibility.isProcessTrusted() != editor_->hasAccess().get()) {
        editor_->refresh(Reset::keep, Retry::no);
        return;
    }
    if (p.systemInfo.isOperatingSystemAtLeast(platform::positionTableSystem)) {
        return;  // no synthetic drags, so posting events does not matter
    }
    if (p.inputEvents.preflightPostEventAccess() != editor_->canPost().get()) {
        editor_->refresh(Reset::keep, Retry::no);
    }
}

// ---------------------------------------------------------------------------------------------
// The editor's window

std::shared_ptr<platform::Window> AppDelegate::editorWindow() const {
    // Null until the editor has been shown for the first time; the window object then stays, also
    // while it is closed.
    return editorWindow_ ? editorWindow_->window() : nullptr;
}

LayoutEditor* AppDelegate::editorView() const {
    return editorWindow_ ? &editorWindow_->editor() : nullptr;
}

bool AppDelegate::isEditorVisible() const {
    return editorWindow_ && editorWindow_->window()->isVisible();
}

// Needs an existing editorWindow_, which the callers make or check beforehand.
void AppDelegate::bringEditorToFront() {
    services_.platform.application.activateIgnoringOtherApps(true);
    editorWindow_->window()->makeKeyAndOrderFront();
}

void AppDelegate::makeEditorWindow() {
    const auto self = shared_from_this();
    editorWindow_ = std::make_unique<LayoutEditorWindow>(
        LayoutEditorWindow::Services{services_.loop, services_.platform, services_.strings}, bar_,
        *editor_,
        LayoutEditor::Actions{
            .reopen = weakly(self, [](AppDelegate& app) { app.reopenEditor(); }),
            .cancel = weakly(self, [](AppDelegate& app) { app.closeEditor(); }),
            .finish = weakly(self, [](AppDelegate& app) { app.finishEditing(); })},
        std::weak_ptr<platform::WindowDelegate>(self));
}

void AppDelegate::showEditor() {
    if (!bar_ || !editor_) {
        return;
    }
    // Arranging starts before the refresh, so the editor reads a bar that is already in that mode.
    // windowWillClose() ends it.
    bar_->setArranging(true);
    // Made once and used again each time the editor is shown.
    if (!editorWindow_) {
        makeEditorWindow();
    }
    editor_->setActive(true);
    editor_->refresh(Reset::clear, Retry::no);
    services_.platform.userDefaults.set(editorSeenKey, PropertyList(true));
    bringEditorToFront();
}

void AppDelegate::closeEditor() {
    // A close during a move would take the editor away in the middle of its work.
    // windowShouldClose() applies the same rule to closes that do not come through here.
    if ((editor_ && editor_->moving().get()) || !editorWindow_) {
        return;
    }
    // Only starts the close; the cleaning up is in windowWillClose(), so it also happens when the
    // window is closed by its own button.
    editorWindow_->window()->close();
}

void AppDelegate::finishEditing() {
    if (!isEditorVisible() || !editor_ || editor_->moving().get()) {
        return;
    }
    // The result arrives later in finished(), by which time the window may have been closed or a
    // quit requested.
    editor_->applyChanges(editorWindow_->window()->ref(),
                          weakly(shared_from_this(), [](AppDelegate& app, bool confirmed) {
                              app.finished(confirmed);
                          }));
}

void AppDelegate::finished(bool confirmed) {
    // A quit was held back for this write. It is let through whether or not the changes were
    // confirmed, and no window work follows, as the application is ending.
    if (quitAfterSave_) {
        services_.platform.application.replyToApplicationShouldTerminate(true);
        return;
    }
    if (!bar_ || !isEditorVisible()) {
        return;
    }
    if (confirmed) {
        bar_->foldNative();
        // The editor closes only if the fold took effect; otherwise it stays open for the user.
        if (bar_->folded().get()) {
            closeEditor();
        }
        return;
    }
    // The drags of an older system leave another application in front.
    if (editor_ &&
        !services_.platform.systemInfo.isOperatingSystemAtLeast(platform::positionTableSystem) &&
        !editorWindow_->window()->isMiniaturized()) {
        bringEditorToFront();
    }
}

bool AppDelegate::windowShouldClose(platform::Window&) {
    return !(editor_ && editor_->moving().get());
}

void AppDelegate::windowWillClose(platform::Window&) {
    if (editorWindow_) {
        editorWindow_->editor().disappear();
    }
    // The editor and the bar need no test here, since showEditor() makes the window only when both
    // exist.
    editor_->close();
    bar_->setArranging(false);
    // Without a waiting update the shelf takes over now; with one, the application is about to
    // relaunch and the shelf is not started.
    if (!restartAfterEditing_) {
        bar_->beginUsingShelf();
        return;
    }
    // Empties the member as it takes the callback, so a later close cannot run the same relaunch
    // again.
    auto relaunch = std::exchange(restartAfterEditing_, {});
    editor_->updateWaiting().set(false);
    // Not from inside the close: the relaunch ends the application.
    services_.loop.post(std::move(relaunch));
}

void AppDelegate::windowDidBecomeKey(platform::Window&) {
    if (editor_) {
        editor_->refresh(Reset::keep, Retry::no);
    }
}

// True means the relaunch is kept here and runs when the editor closes; false lets the updater go
// on at once.
bool AppDelegate::postponeRestart(std::function<void()> relaunch) {
    if (!editor_ || !editorWindow_) {
        return false;
    }
    // Any one reason is enough to wait: a single unsaved destination in the draft postpones the
    // restart even when nothing is moving or being written.
    if (editor_->draft()->destinations().empty() && !editor_->moving().get() &&
        !editor_->writingPositions()) {
        return false;
    }
    restartAfterEditing_ = std::move(relaunch);
    editor_->updateWaiting().set(true);
    bringEditorToFront();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Relaunching with the editor reopened

void AppDelegate::reopenEditor() {
    // The two flags cover the two waits in reopen(), the question and the launch, so a second
    // click during either cannot start another instance.
    if (!editor_ || editor_->moving().get() || reopening_ || askingToReopen_) {
        return;
    }
    reopenTask_ = startTask(services_.loop, reopen());
}

Task<void> AppDelegate::reopen() {
    const StringTable& strings = services_.strings;
    // Only a draft with changes is worth a question; an empty one goes straight to the launch.
    if (!editor_->draft()->destinations().empty()) {
        std::vector<std::string> buttons;
        buttons.push_back(strings.text("editor.cancel"));
        buttons.push_back(strings.text("editor.reopen"));
        // Holds only for this block, so the flag is cleared on the early co_return too.
        const FlagScope asking(askingToReopen_);
        const auto answer =
            co_await alerts_.ask(strings.text("editor.reopen.discard"), "", std::move(buttons));
        // The buttons were added as cancel, then reopen, so the second one is the consent.
        // Changing their order would turn the answer round; any other answer leaves the draft
        // alone.
        if (answer != platform::AlertResponse::secondButton) {
            co_return;
        }
    }
    // Set before the launch is awaited. Only a failure clears it, in reopened(); after a success
    // this process is ending.
    reopening_ = true;
    platform::OpenConfiguration configuration;
    configuration.createsNewApplicationInstance = true;
    configuration.arguments.emplace_back(reopenArgument);
    std::optional<platform::RunningApplication> instance;
    // The error is kept as text, so success and failure both continue in reopened().
    std::optional<std::string> failure;
    try {
        instance = co_await services_.platform.launcher.openApplication(
            services_.platform.systemInfo.mainBundlePath(), std::move(configuration));
    } catch (const Error& error) {
        failure = error.localizedDescription(strings);
    }
    reopened(instance, failure);
}

void AppDelegate::reopened(const std::optional<platform::RunningApplication>& instance,
                           const std::optional<std::string>& failure) {
    auto& p = services_.platform;
    // Ends this process only when another one is really running. With own pid 500, an instance
    // with pid 731 leads to the quit; one with pid 500 is this process itself, and quitting would
    // leave none.
    if (instance && instance->processIdentifier != p.systemInfo.processIdentifier()) {
        p.application.terminate();
        return;
    }
    // Lets the user try again. Without an error text, as when this same process came back, the
    // general advice is shown.
    reopening_ = false;
    const StringTable& strings = services_.strings;
    alerts_.show(strings.text("editor.reopen.error"),
                 failure.value_or(strings.text("editor.reopen.advice")));
}

// ---------------------------------------------------------------------------------------------
// Main menu

std::shared_ptr<platform::MenuItem> AppDelegate::menuItem(std::string title,
                                                          std::string_view action,
                                                          std::string keyEquivalent) {
    // The action is a plain string that performAction() compares with the Action names, so an item
    // with a name not listed there does nothing in that method.
    auto item = services_.platform.userInterface.makeMenuItem(std::move(title), std::string(action),
                                                              std::move(keyEquivalent));
    item->setTarget(std::weak_ptr<platform::MenuTarget>(shared_from_this()));
    return item;
}

void AppDelegate::installMainMenu() {
    auto& ui = services_.platform.userInterface;
    const StringTable& strings = services_.strings;
    auto submenu = ui.makeMenu("");
    submenu->addItem(menuItem(strings.text("menu.editor"), Action::showEditor, ""));
    submenu->addItem(menuItem(strings.text("menu.close"), Action::closeEditor, "w"));
    submenu->addItem(ui.makeSeparatorItem());
    updates_->addMenuItems(*submenu);
    submenu->addItem(ui.makeSeparatorItem());
    submenu->addItem(menuItem(strings.text("menu.quit"), Action::quit, "q"));
    // The commands hang from one untitled item, the only one at the top level of the main menu.
    auto top = ui.makeMenuItem("", "", "");
    top->setSubmenu(std::move(submenu));
    auto menu = ui.makeMenu("");
    menu->addItem(std::move(top));
    services_.platform.application.setMainMenu(std::move(menu));
}

// ---------------------------------------------------------------------------------------------
// Status menu

void AppDelegate::openMenu(platform::StatusBarButton& button) {
    if (!bar_) {
        return;
    }
    auto& ui = services_.platform.userInterface;
    const StringTable& strings = services_.strings;
    auto menu = ui.makeMenu("");
    // The menu is built anew each time it opens, so this title and the login item's state match
    // the moment.
    const bool shelfOpen = bar_->shelf().isPanelVisible();
    menu->addItem(
        menuItem(shelfOpen ? strings.text("action.collapse") : strings.text("action.expand"),
                 Action::toggleFold, ""));
    menu->addItem(menuItem(strings.text("menu.editor"), Action::showEditor, ""));
    menu->addItem(ui.makeSeparatorItem());
    updates_->addMenuItems(*menu);
    menu->addItem(ui.makeSeparatorItem());
    menu->addItem(loginMenuItem());
    menu->addItem(ui.makeSeparatorItem());
    menu->addItem(menuItem(strings.text("menu.quit"), Action::quit, "q"));
    // Just below the button, whichever way its coordinates run.
    const Rect bounds = button.bounds();
    // For bounds from 0 to 22 the menu starts at y = 26 when flipped and at -4 when not: 4 below
    // the button's lower edge in both cases.
    const Point at{0, button.isFlipped() ? bounds.maxY() + 4 : bounds.minY() - 4};
    // The chosen item's action runs by itself; nothing waits for the answer.
    (void)menu->popUp(nullptr, at, button);
}

std::shared_ptr<platform::MenuItem> AppDelegate::loginMenuItem() {
    const auto status = services_.platform.loginItems.status();
    const StringTable& strings = services_.strings;
    auto item = menuItem(status == platform::LoginItemStatus::requiresApproval
                             ? strings.text("menu.approveLogin")
                             : strings.text("menu.login"),
                         Action::changeLogin, "");
    // Only a working login item is ticked: one waiting for approval is shown unticked, under the
    // title that asks for it.
    item->setState(status == platform::LoginItemStatus::enabled ? platform::ControlState::on
                                                                : platform::ControlState::off);
    return item;
}

void AppDelegate::toggleFold() {
    if (bar_) {
        bar_->toggleShelf();
    }
}

void AppDelegate::changeLogin() {
    auto& loginItems = services_.platform.loginItems;
    using platform::LoginItemStatus;
    try {
        // Reads the status again instead of relying on what the menu showed, because it may have
        // changed in System Settings since.
        switch (loginItems.status()) {
            case LoginItemStatus::requiresApproval:
                // Registering again would not help: only the user can allow it there.
                loginItems.openSystemSettingsLoginItems();
                return;
            case LoginItemStatus::enabled:
                loginItems.unregisterMainApplication();
                return;
            case LoginItemStatus::notRegistered:
            case LoginItemStatus::notFound:
                loginItems.registerMainApplication();
                // Registering can succeed and still need the user's approval, so the status is
                // read once more and the settings are opened right away.
                if (loginItems.status() == LoginItemStatus::requiresApproval) {
                    loginItems.openSystemSettingsLoginItems();
                }
                return;
        }
    } catch (const Error& error) {
        showLoginError(error);
    }
}

void AppDelegate::showLoginError(const Error& error) {
    const StringTable& strings = services_.strings;
    alerts_.show(strings.text("login.error"),
                 strings.text("login.advice") + "\n\n" + error.localizedDescription(strings));
}

void AppDelegate::performAction(std::string_view action, platform::MenuItem&) {
    if (action == Action::toggleFold) {
        toggleFold();
    } else if (action == Action::changeLogin) {
        changeLogin();
    } else if (action == Action::showEditor) {
        showEditor();
    } else if (action == Action::closeEditor) {
        closeEditor();
    } else if (action == Action::quit) {
        quit();
    }
}

bool AppDelegate::validateMenuItem(platform::MenuItem& item) {
    if (item.action() == Action::closeEditor) {
        // Matches the conditions under which closeEditor() has something to do, so the command is
        // not offered during a move or without a visible window.
        return editor_ && !editor_->moving().get() && isEditorVisible();
    }
    return true;
}

void AppDelegate::quit() {
    // Asks the application to end instead of exiting here, so applicationShouldTerminate() can
    // still delay it while positions are being written.
    services_.platform.application.terminate();
}

}  // namespace quorvane
