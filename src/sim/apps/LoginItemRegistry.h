#pragma once

// This application's login item as the simulated system keeps it: its status, what registering
// and unregistering it do (the scenario's), and the user's approval in System Settings. Every
// change is recorded in the system's login items file first, so that it outlives the process.
//
// A part of the world: guarded by its lock.

#include <string>

#include "platform/LoginItems.h"
#include "sim/files/LoginItemsFile.h"
#include "sim/scenario/ScenarioLoginItem.h"

namespace quorvane::sim {

class LoginItemRegistry {
  public:
    // The status is the one the file holds from an earlier run, else the scenario's.
    LoginItemRegistry(const ScenarioLoginItem& scenario, LoginItemsFile file,
                      std::string bundleIdentifier);

    platform::LoginItemStatus status() const { return status_; }
    // Throw LoginItemError; the status is unchanged then.
    void registerItem();
    void unregisterItem();
    // The user switches the item on in Settings' Login Items: answers false, changing nothing,
    // unless it waits for approval. Throws PropertyListError when the system cannot record it.
    bool approve();

  private:
    // Records the status, then takes it. Throws PropertyListError.
    void change(platform::LoginItemStatus status);
    // The same, a failure to record as the service reports it.
    void changeOrFail(platform::LoginItemStatus status);

    ScenarioLoginItem scenario_;
    LoginItemsFile file_;
    std::string bundleIdentifier_;
    platform::LoginItemStatus status_;
};

}  // namespace quorvane::sim
