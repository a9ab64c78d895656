#pragma once

// The application launched on a simulated desktop as the driver runs it: the permission to
// change the position table an earlier run left (unless the run starts without it), the
// application's launch, and shelf mode begun.

#include <memory>

#include "app/AppDelegate.h"
#include "base/StringTable.h"
#include "base/TaskEnvironment.h"
#include "cli/HomePreparation.h"
#include "platform/Platform.h"
#include "sim/Desktop.h"

namespace quorvane::cli {

class ShelfApplication {
  public:
    // Launches the application on the desktop; it must go before the desktop does.
    ShelfApplication(TaskEnvironment& env, sim::Desktop& desktop, const StringTable& strings,
                     TableAccess access = TableAccess::remembered);
    ShelfApplication(const ShelfApplication&) = delete;
    ShelfApplication& operator=(const ShelfApplication&) = delete;
    ~ShelfApplication();

    // Begins shelf mode as at launch: the reading and the fold come a moment later, as virtual
    // time passes.
    void beginUsingShelf();
    // Opens the layout editor in its window, which reads the menu bar as it opens.
    void showEditor();
    // Begins what `mode` names.
    void begin(FirstMode mode);

    AppDelegate& application() { return *application_; }
    MenuBarController& controller() { return *application_->bar(); }

  private:
    // A scoped bookmark to the position table in the user defaults, as the user's permission
    // of an earlier run leaves it.
    void rememberTableAccess(sim::Desktop& desktop);

    TaskEnvironment& env_;
    platform::Platform platform_;
    std::shared_ptr<AppDelegate> application_;
};

}  // namespace quorvane::cli
