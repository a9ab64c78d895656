/*
 * Creates and removes this application's status items by changing the shared world state under its
 * mutex.
 */
#include "sim/SimStatusBar.h"

#include "sim/SimStatusItem.h"

namespace quorvane::sim {

std::shared_ptr<platform::StatusItem> SimStatusBar::statusItem(double length) {
    std::uint64_t id = 0;
    {
        // The lock ends with this block because the SimStatusItem constructor below takes the same
        // mutex.
        std::lock_guard lock(world_.mutex_);
        id = world_.addOwnStatusItemLocked(length);
    }
    return std::make_shared<SimStatusItem>(world_, id);
}

void SimStatusBar::removeStatusItem(const std::shared_ptr<platform::StatusItem>& item) {
    // A null item or one of another class is ignored.
    if (auto* sim = dynamic_cast<SimStatusItem*>(item.get())) {
        sim->remove();
    }
}

double SimStatusBar::thickness() {
    std::lock_guard lock(world_.mutex_);
    return world_.thickness_;
}

std::optional<platform::ApplicationEvent> SimStatusBar::currentEvent() {
    std::lock_guard lock(world_.mutex_);
    return world_.currentEvent_;
}

}  // namespace quorvane::sim
