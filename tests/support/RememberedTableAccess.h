// Tests and benchmarks start the application as if the user had let it change the position table
// on an earlier run.

#pragma once

#include "base/PropertyList.h"
#include "layout/MenuBarPositionTable.h"
#include "platform/UserDefaults.h"
#include "sim/Desktop.h"

namespace quorvane::test {

// Leaves what that permission leaves: a scoped bookmark to the table in the user defaults. False
// when the system makes no bookmark to the table (none there).
inline bool rememberTableAccess(sim::Desktop& desktop, platform::UserDefaults& defaults) {
    const auto bookmark = desktop.scopedBookmark(MenuBarPositionTable::systemFile(desktop.home()));
    if (!bookmark) {
        return false;
    }
    defaults.set(MenuBarPositionTable::bookmarkKey, PropertyList(*bookmark));
    return true;
}

}  // namespace quorvane::test
