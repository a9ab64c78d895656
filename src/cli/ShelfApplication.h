#pragma once

// The application as far as it exists, on a simulated desktop: the menu bar controller with the
// real shelf, its one position table, and shelf mode begun as at launch.

#include <memory>

#include "base/StringTable.h"
#include "base/TaskEnvironment.h"
#include "layout/MenuBarPositionTable.h"
#include "menubar/MenuBarController.h"
#include "platform/Platform.h"
#include "sim/Desktop.h"

namespace quorvane::cli {

// Whether the user let the application change the position table on an earlier run.
enum class TableAccess { remembered, none };

class ShelfApplication {
  public:
    // Builds the application on the desktop; it must go before the desktop does.
    ShelfApplication(TaskEnvironment& env, sim::Desktop& desktop, const StringTable& strings,
                     TableAccess access = TableAccess::remembered);
    ShelfApplication(const ShelfApplication&) = delete;
    ShelfApplication& operator=(const ShelfApplication&) = delete;
    ~ShelfApplication();

    // Begins shelf mode as at launch: the reading and the fold come a moment later, as virtual
    // time passes.
    void beginUsingShelf();

    MenuBarController& controller() { return *controller_; }

  private:
    // A scoped bookmark to the position table in the user defaults, as the user's permission
    // of an earlier run leaves it.
    void rememberTableAccess(sim::Desktop& desktop);

    TaskEnvironment& env_;
    platform::Platform platform_;
    std::shared_ptr<MenuBarPositionTable> table_;
    std::shared_ptr<MenuBarController> controller_;
};

}  // namespace quorvane::cli
