#pragma once

// Readings and arrangements written as text, so that cases read like the menu bar:
// "H1 H2 | B1 | A B clock!" is hidden, between and visible, left to right; "!" marks a fixed item;
// an optional fourth part lists the items on another display.

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/EditorOrderDraft.h"

namespace quorvane {

inline void PrintTo(const EditorOrderDraft::Move& move, std::ostream* out) {
    *out << move.id << (move.precise ? " precisely" : "") << " to " << move.section;
    if (move.before) {
        *out << " before " << *move.before;
    }
}

inline void PrintTo(const EditorOrderDraft::NativeStep& step, std::ostream* out) {
    *out << step.id << " to " << step.section << (step.before ? " before " : " after ")
         << step.peer.value_or("(none)");
}

namespace test {

constexpr auto H = NativeMenuSection::hidden;
constexpr auto B = NativeMenuSection::between;
constexpr auto V = NativeMenuSection::visible;
constexpr auto O = NativeMenuSection::otherDisplay;

inline std::vector<NativeMenuItem> reading(const std::string& text) {
    const NativeMenuSection parts[] = {H, B, V, O};
    std::vector<NativeMenuItem> items;
    std::size_t part = 0;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        if (word == "|") {
            ++part;
            continue;
        }
        NativeMenuItem item;
        item.isMovable = word.back() != '!';
        item.id = item.isMovable ? word : word.substr(0, word.size() - 1);
        item.title = item.id;
        item.section = parts[part];
        items.push_back(std::move(item));
    }
    return items;
}

// "H1 H2 | A B": the hidden, then the visible identifiers of an order ("| A", "H1 |", "|").
inline std::string describe(const EditorOrderDraft::Order& order) {
    const auto join = [&](NativeMenuSection section) {
        std::string text;
        if (const auto found = order.find(section); found != order.end()) {
            for (const auto& id : found->second) {
                text += (text.empty() ? "" : " ") + id;
            }
        }
        return text;
    };
    const auto hidden = join(H);
    const auto visible = join(V);
    return hidden + (hidden.empty() ? "|" : " |") + (visible.empty() ? "" : " " + visible);
}

inline std::string describe(const std::vector<NativeMenuItem>& items) {
    return describe(EditorOrderDraft::order(items));
}

// What the editor shows: the reading with every move applied in turn, failures skipped.
inline std::vector<NativeMenuItem> shown(const EditorOrderDraft& draft,
                                         std::vector<NativeMenuItem> items) {
    for (const auto& move : draft.moves) {
        EditorOrderDraft::apply(move, items);
    }
    return items;
}

inline EditorOrderDraft::Move into(std::string id, NativeMenuSection section) {
    return {std::move(id), section, std::nullopt, false};
}

inline EditorOrderDraft::Move before(std::string id, NativeMenuSection section, std::string peer) {
    return {std::move(id), section, std::move(peer), true};
}

inline EditorOrderDraft::Move atEnd(std::string id, NativeMenuSection section) {
    return {std::move(id), section, std::nullopt, true};
}

}  // namespace test
}  // namespace quorvane
