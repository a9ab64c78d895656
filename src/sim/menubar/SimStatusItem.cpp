/*
 * Ties the record of one status item to the object its holder keeps, and takes the item out of the
 * bar when that object goes. Changes are passed to the menu bar under the world's lock, and only
 * while the item is found there.
 */
#include "sim/menubar/SimStatusItem.h"

namespace quorvane::sim {

SimStatusItem::SimStatusItem(World& world, std::uint64_t item)
    : world_(world), alive_(world.scheduler().lifetime()), item_(item), button_(world, item) {
    auto locked = world_.lock();
    if (StatusItemState* state = locked.menuBar().item(item_)) {
        // The record now points into this object, so the object must stay at its address.
        state->button = &button_;
    }
}

SimStatusItem::~SimStatusItem() {
    // The world may be gone first. Once the scheduler's lifetime token has expired, world_ must
    // not be touched.
    if (alive_.lock()) {
        remove();
    }
}

void SimStatusItem::remove() {
    auto world = world_.lock();
    // The status bar may remove the item before the destructor does, so the flag makes a second
    // call do nothing.
    if (!removed_) {
        removed_ = true;
        world.foreignWindows().removeStatusItem(item_);
    }
}

double SimStatusItem::length() const {
    auto world = world_.lock();
    const StatusItemState* item = world.menuBar().record(item_);
    return item ? item->length : 0;
}

void SimStatusItem::setLength(double length) {
    auto world = world_.lock();
    if (StatusItemState* item = world.menuBar().item(item_)) {
        world.menuBar().setLength(*item, length);
    }
}

std::string SimStatusItem::autosaveName() const {
    auto world = world_.lock();
    const StatusItemState* item = world.menuBar().record(item_);
    return item ? item->uid : std::string();
}

void SimStatusItem::setAutosaveName(std::string name) {
    auto world = world_.lock();
    if (StatusItemState* item = world.menuBar().item(item_)) {
        world.menuBar().setAutosaveName(*item, std::move(name));
    }
}

bool SimStatusItem::isVisible() const {
    auto world = world_.lock();
    const StatusItemState* item = world.menuBar().record(item_);
    return item && item->visible;
}

void SimStatusItem::setVisible(bool visible) {
    auto world = world_.lock();
    if (StatusItemState* item = world.menuBar().item(item_)) {
        world.menuBar().setVisible(*item, visible);
    }
}

platform::StatusBarButton* SimStatusItem::button() {
    return removed_ ? nullptr : &button_;
}

}  // namespace quorvane::sim
