#pragma once

// Reading an attribute of an element of the simulated world, as its application answers it.
// One table names, for each attribute the system computes, where its value comes from (the tree
// itself, the application, the live frames of status items, windows and menu titles, the
// status item's texts, the state of Settings' switches); every other attribute answers the
// element's stored value. Attributes that fail by the scenario's wish fail first.
//
// Call with the world's lock held.

#include <cstdint>
#include <string_view>

#include "platform/Accessibility.h"
#include "sim/apps/Applications.h"
#include "sim/ax/ElementTree.h"
#include "sim/menubar/MenuBar.h"
#include "sim/settings/SystemSettings.h"
#include "sim/windows/WindowList.h"
#include "sim/world/Displays.h"

namespace quorvane::sim {

class AttributeTable {
  public:
    AttributeTable() = delete;

    // The parts of the world attributes are read from.
    struct Sources {
        const ElementTree& elements;
        const Applications& applications;
        const MenuBar& menuBar;
        const WindowList& windows;
        const Displays& displays;
        const SystemSettings& settings;
    };

    static platform::AXResult read(const Sources& world, std::uint64_t element,
                                   std::string_view attribute);
};

}  // namespace quorvane::sim
