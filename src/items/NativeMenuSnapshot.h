#pragma once

// The result of one reading of the menu bar.

#include <vector>

#include "items/NativeMenuItem.h"

namespace quorvane {

struct NativeMenuSnapshot {
    std::vector<NativeMenuItem> items;  // by increasing frame minX; ties in reading order
    bool incomplete = false;            // time ran out or an application did not answer

    // The shelf's row of hidden items: the hidden items of `items` in order, each preceded by
    // the items of `savedOrder` (an earlier left-to-right reading) that were hidden then, are
    // off every display now, and sat just before it; those after the last still-hidden item go
    // at the end. Saved items that no longer exist are dropped.
    static std::vector<NativeMenuItem> hiddenRow(const std::vector<NativeMenuItem>& items,
                                                 const std::vector<NativeMenuItem>& savedOrder);

    friend bool operator==(const NativeMenuSnapshot&, const NativeMenuSnapshot&) = default;
};

}  // namespace quorvane
