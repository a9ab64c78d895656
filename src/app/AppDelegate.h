#pragma once

// The application delegate: it makes the application's long-lived objects at launch (the one
// position table, the menu bar controller with its shelf, the layout editor's model), wires their
// callbacks, installs the main menu and picks the first mode: the layout editor on the first run,
// when asked for by the relaunch argument, or while the legacy recovery has work; shelf mode
// otherwise. It owns the layout editor's window and is its delegate: showing, finishing and
// closing the editor, relaunching with the editor reopened, and holding back a quit or an
// update relaunch while the editor moves items or writes positions.
//
// Main thread only. Make it with make(); every callback it hands out holds it weakly.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/AppUpdates.h"
#include "app/ApplicationAlerts.h"
#include "app/LayoutEditorWindow.h"
#include "base/Error.h"
#include "base/RunLoop.h"
#include "base/StringTable.h"
#include "base/Task.h"
#include "base/TaskHandle.h"
#include "editor/LayoutEditor.h"
#include "editor/LayoutEditorModel.h"
#include "layout/MenuBarPositionTable.h"
#include "menubar/MenuBarController.h"
#include "platform/Application.h"
#include "platform/Menu.h"
#include "platform/Platform.h"
#include "platform/StatusBar.h"
#include "platform/Window.h"
#include "shelf/HiddenItemsShelf.h"

namespace quorvane {

class AppDelegate : public platform::ApplicationDelegate,
                    public platform::WindowDelegate,
                    public platform::MenuTarget,
                    public std::enable_shared_from_this<AppDelegate> {
  public:
    struct Services {
        RunLoop& loop;
        platform::Platform& platform;
        const StringTable& strings;
    };

    // A new instance started with it opens the layout editor.
    static constexpr std::string_view reopenArgument = "--reopen-layout-editor";
    // User default: the layout editor was shown once.
    static constexpr std::string_view editorSeenKey = "hasShownLayoutEditor";

    // The menu actions, as the items name them.
    struct Action {
        static constexpr std::string_view showEditor = "showEditor";
        static constexpr std::string_view closeEditor = "closeEditor";
        static constexpr std::string_view quit = "quit";
        static constexpr std::string_view toggleFold = "toggleFold";
        static constexpr std::string_view changeLogin = "changeLogin";
    };

    static std::shared_ptr<AppDelegate> make(Services services);
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;
    ~AppDelegate() override;

    // platform::ApplicationDelegate
    void applicationDidFinishLaunching() override;
    void applicationDidChangeScreenParameters() override;
    bool applicationShouldTerminateAfterLastWindowClosed() override { return false; }
    void applicationWillTerminate() override;
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override;
    platform::TerminateReply applicationShouldTerminate() override;
    void applicationDidBecomeActive() override;

    // platform::WindowDelegate, for the editor's window.
    bool windowShouldClose(platform::Window& window) override;
    void windowWillClose(platform::Window& window) override;
    void windowDidBecomeKey(platform::Window& window) override;

    // platform::MenuTarget
    void performAction(std::string_view action, platform::MenuItem& sender) override;
    bool validateMenuItem(platform::MenuItem& item) override;

    void showEditor();
    // Does nothing while the model moves items.
    void closeEditor();
    void finishEditing();
    void reopenEditor();
    void installMainMenu();
    // The status menu, under the button; nothing before the launch made the controller.
    void openMenu(platform::StatusBarButton& button);
    void toggleFold();
    // Switches open at login, through System Settings where the system wants the user's
    // approval; a failure is shown as an alert.
    void changeLogin();
    void quit();

    // None until the launch made them.
    const std::shared_ptr<MenuBarController>& bar() const { return bar_; }
    LayoutEditorModel* editor() const { return editor_.get(); }
    const std::shared_ptr<MenuBarPositionTable>& table() const { return table_; }
    HiddenItemsShelf* shelf() const { return shelf_; }
    // None until the editor was first shown.
    std::shared_ptr<platform::Window> editorWindow() const;
    LayoutEditor* editorView() const;

    AppUpdates& updates() { return *updates_; }
    ApplicationAlerts& alerts() { return alerts_; }
    bool isRestartHeld() const { return static_cast<bool>(restartAfterEditing_); }
    bool reopening() const { return reopening_; }
    bool quitAfterSave() const { return quitAfterSave_; }

  private:
    explicit AppDelegate(Services services);

    void makeObjects();
    void wireCallbacks();
    void restoreShelfItem();
    void chooseFirstMode();
    void makeEditorWindow();
    bool isEditorVisible() const;
    void bringEditorToFront();
    std::shared_ptr<platform::MenuItem> menuItem(std::string title, std::string_view action,
                                                 std::string keyEquivalent);
    std::shared_ptr<platform::MenuItem> loginMenuItem();
    void showLoginError(const Error& error);
    void finished(bool confirmed);
    bool postponeRestart(std::function<void()> relaunch);
    Task<void> reopen();
    void reopened(const std::optional<platform::RunningApplication>& instance,
                  const std::optional<std::string>& failure);

    Services services_;
    ApplicationAlerts alerts_;
    std::shared_ptr<MenuBarPositionTable> table_;
    HiddenItemsShelf* shelf_ = nullptr;  // owned by the controller
    std::shared_ptr<MenuBarController> bar_;
    // After the controller, so that they go first: they observe it. The window goes before the
    // model its editor shows.
    std::unique_ptr<LayoutEditorModel> editor_;
    std::unique_ptr<LayoutEditorWindow> editorWindow_;
    std::shared_ptr<AppUpdates> updates_;
    std::function<void()> restartAfterEditing_;
    bool reopening_ = false;
    bool quitAfterSave_ = false;
    // While the discard question of a relaunch is up.
    bool askingToReopen_ = false;
    TaskHandle reopenTask_;
};

}  // namespace quorvane
