/*
 * Passes each login item call straight to the world, which holds the state, so nothing is cached
 * here between calls.
 */
#include "sim/apps/SimLoginItems.h"

namespace quorvane::sim {

platform::LoginItemStatus SimLoginItems::status() {
    return world_.loginItemStatus();
}

void SimLoginItems::registerMainApplication() {
    world_.registerLoginItem();
}

void SimLoginItems::unregisterMainApplication() {
    world_.unregisterLoginItem();
}

void SimLoginItems::openSystemSettingsLoginItems() {
    world_.openLoginItemsSettings();
}

}  // namespace quorvane::sim
