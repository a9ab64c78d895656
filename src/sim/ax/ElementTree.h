#pragma once

// The Accessibility trees of every application: elements by identifier, each with its parent
// and children. Elements that go take their descendants with them. Guarded by the world's lock.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/ax/Element.h"
#include "sim/scenario/Scenario.h"
#include "sim/world/Identifiers.h"

namespace quorvane::sim {

class ElementTree {
  public:
    explicit ElementTree(Identifiers& identifiers) : identifiers_(identifiers) {}

    Element* find(std::uint64_t id);
    const Element* find(std::uint64_t id) const;

    // A new element among its parent's children.
    Element& add(ElementKind kind, std::int32_t pid, std::uint64_t parent, std::string role);
    // A new element that names `parent` as its parent without being one of its children (the
    // extras bar answers as the application's, yet is not listed under it).
    Element& addDetached(ElementKind kind, std::int32_t pid, std::uint64_t parent,
                         std::string role);
    // Removes the element and everything below it.
    void remove(std::uint64_t id);
    // Removes a status item's element together with the groups wrapped around it.
    void removeWithGroups(std::uint64_t id);

    // The elements of one extra below `parent`: the groups around it, the item itself, the
    // element covering it and its menu.
    struct ExtraElements {
        std::uint64_t item = 0;
        std::uint64_t menu = 0;
    };
    ExtraElements addExtra(std::int32_t pid, std::uint64_t parent, std::uint64_t statusItem,
                           const ScenarioExtra& extra);
    // A menu of `entries` below `parent`, with their submenus.
    std::uint64_t addMenu(std::int32_t pid, std::uint64_t parent,
                          const std::vector<ScenarioMenuItem>& entries);

  private:
    Element& create(ElementKind kind, std::int32_t pid, std::uint64_t parent, std::string role);

    Identifiers& identifiers_;
    std::map<std::uint64_t, Element> elements_;
};

}  // namespace quorvane::sim
