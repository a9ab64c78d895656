#include "items/NativeMenuSnapshot.h"

#include <map>
#include <string>

namespace quorvane {

std::vector<NativeMenuItem> NativeMenuSnapshot::hiddenRow(
    const std::vector<NativeMenuItem>& items, const std::vector<NativeMenuItem>& savedOrder) {
    std::map<std::string, NativeMenuSection, std::less<>> sections;
    for (const auto& item : items) {
        sections.emplace(item.id, item.section);
    }

    // Walking the saved order backwards, each off-display item joins the group of the next
    // still-hidden item to its right (the empty anchor: none to its right).
    std::map<std::string, std::vector<const NativeMenuItem*>, std::less<>> groups;
    std::vector<const NativeMenuItem*> trailing;
    std::vector<const NativeMenuItem*>* group = &trailing;
    for (auto saved = savedOrder.rbegin(); saved != savedOrder.rend(); ++saved) {
        const auto found = sections.find(saved->id);
        if (found == sections.end()) {
            continue;
        }
        if (found->second == NativeMenuSection::hidden) {
            group = &groups[saved->id];
        } else if (found->second == NativeMenuSection::otherDisplay &&
                   saved->section == NativeMenuSection::hidden) {
            group->push_back(&*saved);
        }
    }

    std::vector<NativeMenuItem> row;
    // Groups were collected backwards; the row wants saved order.
    auto append = [&row](const std::vector<const NativeMenuItem*>& members) {
        for (auto member = members.rbegin(); member != members.rend(); ++member) {
            row.push_back(**member);
        }
    };
    for (const auto& item : items) {
        if (item.section != NativeMenuSection::hidden) {
            continue;
        }
        if (const auto found = groups.find(item.id); found != groups.end()) {
            append(found->second);
        }
        row.push_back(item);
    }
    append(trailing);
    return row;
}

}  // namespace quorvane
