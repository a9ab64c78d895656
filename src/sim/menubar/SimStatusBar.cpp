/*
 * Answers the status bar's calls from the locked world and hands each new item to the caller as a
 * SimStatusItem that holds its id.
 */
#include "sim/menubar/SimStatusBar.h"

#include "sim/menubar/SimStatusItem.h"

namespace quorvane::sim {

std::shared_ptr<platform::StatusItem> SimStatusBar::statusItem(double length) {
    const std::uint64_t id = world_.lock().menuBar().addOwn(length);
    return std::make_shared<SimStatusItem>(world_, id);
}

void SimStatusBar::removeStatusItem(const std::shared_ptr<platform::StatusItem>& item) {
    // A null pointer or an item of another class fails the cast and is ignored.
    if (auto* sim = dynamic_cast<SimStatusItem*>(item.get())) {
        sim->remove();
    }
}

double SimStatusBar::thickness() {
    return world_.lock().displays().thickness();
}

std::optional<platform::ApplicationEvent> SimStatusBar::currentEvent() {
    return world_.lock().menuBar().currentEvent();
}

}  // namespace quorvane::sim
