#pragma once

// The menu bar application as its launch makes it: the one position table, the menu bar
// controller with the shelf, the layout editor's model and window, and the alerts through which
// they reach the user. The launch undoes a shelf move an earlier run left on record before
// anything else touches the table, and reports it when that fails. Shelf mode begins when asked,
// the layout editor shows when asked.
//
// Main thread only. Create it with launch(): the controller's callbacks hold it weakly.

#include <memory>
#include <string>

#include "app/ApplicationAlerts.h"
#include "app/LayoutEditorWindow.h"
#include "base/RunLoop.h"
#include "base/StringTable.h"
#include "editor/LayoutEditorModel.h"
#include "layout/MenuBarPositionTable.h"
#include "menubar/MenuBarController.h"
#include "platform/Platform.h"
#include "shelf/HiddenItemsShelf.h"

namespace quorvane {

class MenuBarApplication : public std::enable_shared_from_this<MenuBarApplication> {
  public:
    struct Services {
        RunLoop& loop;
        platform::Platform& platform;
        const StringTable& strings;
    };

    static std::shared_ptr<MenuBarApplication> launch(Services services);
    MenuBarApplication(const MenuBarApplication&) = delete;
    MenuBarApplication& operator=(const MenuBarApplication&) = delete;
    ~MenuBarApplication();

    void beginUsingShelf();
    void showEditor();
    // Before the process ends: the status items leave the menu bar.
    void terminate();

    MenuBarController& controller() { return *controller_; }
    const std::shared_ptr<MenuBarController>& sharedController() const { return controller_; }
    MenuBarPositionTable& table() { return *table_; }
    const std::shared_ptr<MenuBarPositionTable>& sharedTable() const { return table_; }
    HiddenItemsShelf& shelf() { return *shelf_; }
    ApplicationAlerts& alerts() { return alerts_; }
    LayoutEditorModel& editorModel() { return *editorModel_; }
    LayoutEditorWindow& editorWindow() { return *editorWindow_; }

  private:
    explicit MenuBarApplication(Services services);
    void makeObjects();
    void wireCallbacks();
    void makeEditor();
    // Relaunching with the editor reopened is not built yet: the user is told how instead.
    void reopenEditor();
    void restoreShelfItem();

    Services services_;
    ApplicationAlerts alerts_;
    std::shared_ptr<MenuBarPositionTable> table_;
    HiddenItemsShelf* shelf_ = nullptr;  // owned by the controller
    std::shared_ptr<MenuBarController> controller_;
    // After the controller, so that they go first: they observe it.
    std::unique_ptr<LayoutEditorModel> editorModel_;
    std::shared_ptr<LayoutEditorWindow> editorWindow_;
};

}  // namespace quorvane
