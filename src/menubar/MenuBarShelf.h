#pragma once

// The shelf as the menu bar controller reaches it: the few operations the controller calls on
// the shelf that lists the hidden items. The shelf implements this; the controller owns it.
//
// Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "items/NativeMenuItem.h"
#include "items/NativeMenuItems.h"

namespace quorvane {

class MenuBarController;

class MenuBarShelf {
  public:
    virtual ~MenuBarShelf() = default;

    // Ends any lookup or activation, closes the panel and undoes a temporary change.
    virtual void interrupt(MenuBarController& bar) = 0;
    // Shows the panel under the toggle, or refreshes it, with an optional message.
    virtual void show(MenuBarController& bar, std::optional<std::string> message) = 0;

    virtual bool isPanelVisible() const = 0;
    virtual void closePanel() = 0;

    // Takes the items of a full reading of the menu bar as the ones it lists from, and notes
    // that it has had a reading.
    virtual void observe(std::vector<NativeMenuItem> items) = 0;
    // System uptime in seconds at which the panel was last dismissed.
    virtual double lastDismissal() const = 0;

    // The application's one reader of the menu bar.
    virtual NativeMenuItems& native() = 0;
};

}  // namespace quorvane
