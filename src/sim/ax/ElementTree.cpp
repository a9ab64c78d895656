/*
 * Keeps the elements of all applications in one map by identifier and links them both ways: an
 * element names its parent, and the parent lists its children. Elements come from create, through
 * add or addDetached; addExtra and addMenu build whole subtrees on top of add, and remove takes
 * them down again. The map never moves its elements, so a reference stays valid while others are
 * added or removed, until that element itself is erased.
 */
#include "sim/ax/ElementTree.h"

#include <algorithm>

namespace quorvane::sim {

Element* ElementTree::find(std::uint64_t id) {
    auto found = elements_.find(id);
    return found == elements_.end() ? nullptr : &found->second;
}

const Element* ElementTree::find(std::uint64_t id) const {
    auto found = elements_.find(id);
    return found == elements_.end() ? nullptr : &found->second;
}

Element& ElementTree::create(ElementKind kind, std::int32_t pid, std::uint64_t parent,
                             std::string role) {
    const std::uint64_t id = identifiers_.next();
    Element& element = elements_[id];
    element.id = id;
    element.kind = kind;
    element.pid = pid;
    element.parent = parent;
    element.role = std::move(role);
    return element;
}

// An unknown parent is no error: the element is created, but no child list holds it.
Element& ElementTree::add(ElementKind kind, std::int32_t pid, std::uint64_t parent,
                          std::string role) {
    Element& element = create(kind, pid, parent, std::move(role));
    if (Element* up = find(parent)) {
        up->children.push_back(element.id);
    }
    return element;
}

// Since remove follows child lists only, an element added here stays when its parent is removed
// and has to be removed by its own identifier.
Element& ElementTree::addDetached(ElementKind kind, std::int32_t pid, std::uint64_t parent,
                                  std::string role) {
    return create(kind, pid, parent, std::move(role));
}

void ElementTree::remove(std::uint64_t id) {
    Element* element = find(id);
    if (!element) {
        return;
    }
    // A copy, because each nested remove erases its child from element->children, which would
    // break a loop over the list itself.
    const auto children = element->children;
    for (std::uint64_t child : children) {
        remove(child);
    }
    if (Element* up = find(element->parent)) {
        std::erase(up->children, id);
    }
    elements_.erase(id);
}

// Climbs for as long as the parent is a group. With an item in group G2, in group G1, in an extras
// bar, it goes from the item over G2 to G1, stops because the bar is no group, and removes G1 with
// all below it.
void ElementTree::removeWithGroups(std::uint64_t id) {
    std::uint64_t top = id;
    while (const Element* element = find(top)) {
        const Element* up = find(element->parent);
        if (!up || up->kind != ElementKind::group) {
            break;
        }
        top = up->id;
    }
    remove(top);
}

ElementTree::ExtraElements ElementTree::addExtra(std::int32_t pid, std::uint64_t parent,
                                                 std::uint64_t statusItem,
                                                 const ScenarioExtra& extra) {
    // Each group becomes the parent of the next, so with nesting 2 the item ends up in the second
    // group; with 0 it sits directly under the given parent.
    for (int level = 0; level < extra.nesting; ++level) {
        Element& group = add(ElementKind::group, pid, parent, "AXGroup");
        group.statusItem = statusItem;
        parent = group.id;
    }
    Element& item = add(ElementKind::statusItem, pid, parent, "AXMenuBarItem");
    item.statusItem = statusItem;
    for (const auto& [attribute, code] : extra.failingAttributes) {
        item.failures[attribute] = static_cast<platform::AXError>(code);
    }
    const std::uint64_t itemId = item.id;
    if (extra.innerRole) {
        add(ElementKind::inner, pid, itemId, *extra.innerRole).statusItem = statusItem;
    }
    ExtraElements result{itemId, 0};
    if (!extra.menu.empty()) {
        result.menu = addMenu(pid, itemId, extra.menu);
    }
    return result;
}

std::uint64_t ElementTree::addMenu(std::int32_t pid, std::uint64_t parent,
                                   const std::vector<ScenarioMenuItem>& entries) {
    const std::uint64_t menu = add(ElementKind::menu, pid, parent, "AXMenu").id;
    for (const ScenarioMenuItem& entry : entries) {
        Element& item = add(ElementKind::menuItem, pid, menu, "AXMenuItem");
        item.values["AXTitle"] = entry.separator ? std::string() : entry.title;
        item.values["AXEnabled"] = !entry.separator && entry.enabled;
        if (entry.mark) {
            item.values["AXMenuItemMarkChar"] = *entry.mark;
        }
        item.separator = entry.separator;
        if (!entry.submenu.empty()) {
            addMenu(pid, item.id, entry.submenu);
        }
    }
    return menu;
}

}  // namespace quorvane::sim
