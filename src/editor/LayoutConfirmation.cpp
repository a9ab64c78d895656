/*
 * Checks a reading against the request, neighbour by neighbour through EditorOrderDraft::matches
 * or by section alone; section-only drags name no peer, so there is no exact place to compare.
 */
#include "editor/LayoutConfirmation.h"

#include <map>
#include <string>

namespace quorvane {

bool LayoutConfirmation::confirms(const EditorOrderDraft& draft,
                                  const EditorOrderDraft::Order& order,
                                  const EditorOrderDraft::Destinations& changes,
                                  const std::vector<NativeMenuItem>& items) {
    if (draft.hasPreciseMove()) {
        return EditorOrderDraft::matches(order, changes, items);
    }
    std::map<std::string, NativeMenuSection, std::less<>> sections;
    for (const auto& item : items) {
        // The first entry wins if an identifier occurs twice.
        sections.emplace(item.id, item.section);
    }
    for (const auto& [id, section] : changes) {
        const auto found = sections.find(id);
        if (found == sections.end() || found->second != section) {
            return false;
        }
    }
    return true;
}

}  // namespace quorvane
