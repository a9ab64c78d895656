#include "editor/EditorOrderDraft.h"

#include <algorithm>
#include <iterator>

#include "items/NativeMenuError.h"

namespace quorvane {
namespace {

// The order after applying `moves` to `items`, or none when one of them cannot be applied.
std::optional<EditorOrderDraft::Order> orderAfter(const std::vector<EditorOrderDraft::Move>& moves,
                                                  std::vector<NativeMenuItem> items) {
    for (const auto& move : moves) {
        if (!EditorOrderDraft::apply(move, items)) {
            return std::nullopt;
        }
    }
    return EditorOrderDraft::order(items);
}

// The left (offset -1) or right (+1) neighbour of `id` in `list`; none at an end.
std::optional<std::string> neighbour(const std::vector<std::string>& list,
                                     std::vector<std::string>::const_iterator at, int offset) {
    if (offset < 0) {
        return at == list.begin() ? std::nullopt : std::optional(*std::prev(at));
    }
    const auto next = std::next(at);
    return next == list.end() ? std::nullopt : std::optional(*next);
}

// What the editor shows: `items` with every move applied in turn, failures skipped.
std::vector<NativeMenuItem> applied(const std::vector<EditorOrderDraft::Move>& moves,
                                    std::vector<NativeMenuItem> items) {
    for (const auto& move : moves) {
        EditorOrderDraft::apply(move, items);
    }
    return items;
}

}  // namespace

EditorOrderDraft::Destinations EditorOrderDraft::destinations() const {
    Destinations result;
    for (const auto& move : moves) {
        result.insert_or_assign(move.id, move.section);
    }
    return result;
}

std::set<std::string> EditorOrderDraft::referencedIDs() const {
    std::set<std::string> result;
    for (const auto& move : moves) {
        result.insert(move.id);
        if (move.before) {
            result.insert(*move.before);
        }
    }
    return result;
}

bool EditorOrderDraft::hasPreciseMove() const {
    return std::ranges::any_of(moves, &Move::precise);
}

void EditorOrderDraft::stage(const Move& move, const std::vector<NativeMenuItem>& items) {
    // Without precise moves only sections count, so dropping an item into the section it has on
    // the menu bar means "leave it where it is".
    if (!move.precise && !hasPreciseMove()) {
        const bool backHome = std::ranges::any_of(items, [&](const NativeMenuItem& item) {
            return item.id == move.id && item.section == move.section;
        });
        if (backHome) {
            std::erase_if(moves, [&](const Move& each) { return each.id == move.id; });
            // What is left may only restate the menu bar (moves recorded while a precise one
            // was pending); a draft that shows the menu bar as it is holds nothing.
            if (order(applied(moves, items)) == order(items)) {
                moves.clear();
            }
            return;
        }
    }

    // From what the editor shows, failed moves skipped as they are there.
    auto current = applied(moves, items);
    const auto before = order(current);
    if (!apply(move, current)) {
        return;
    }
    const auto after = order(current);
    if (after == before) {
        return;
    }
    moves.push_back(move);
    if (after == order(items)) {
        moves.clear();
        return;
    }

    // A move goes only when the others alone, all of them applicable, still give `after`; so
    // the arrangement the user sees stays exactly what this drop produced.
    for (auto n = moves.size(); n-- > 0;) {
        auto without = moves;
        without.erase(without.begin() + static_cast<std::ptrdiff_t>(n));
        if (orderAfter(without, items) == after) {
            moves = std::move(without);
        }
    }
}

bool EditorOrderDraft::apply(const Move& move, std::vector<NativeMenuItem>& items) {
    const auto found = std::ranges::find(items, move.id, &NativeMenuItem::id);
    if (found == items.end() || !found->isMovable ||
        found->section == NativeMenuSection::otherDisplay) {
        return false;
    }

    std::optional<std::string> anchor;
    if (move.precise) {
        if (move.before) {
            if (*move.before == move.id) {
                return false;
            }
            const bool inSection = std::ranges::any_of(items, [&](const NativeMenuItem& item) {
                return item.id == *move.before && item.section == move.section;
            });
            if (!inSection) {
                return false;
            }
            anchor = move.before;
        }
    } else if (move.section == NativeMenuSection::visible) {
        const auto first = std::ranges::find_if(items, [&](const NativeMenuItem& item) {
            return item.id != move.id && item.section == NativeMenuSection::visible;
        });
        if (first != items.end()) {
            anchor = first->id;
        }
    }

    auto moved = std::move(*found);
    items.erase(found);
    moved.section = move.section;

    auto at = items.end();
    if (anchor) {
        at = std::ranges::find(items, *anchor, &NativeMenuItem::id);
    }
    if (!anchor || at == items.end()) {
        const auto last =
            std::ranges::find(items.rbegin(), items.rend(), move.section, &NativeMenuItem::section);
        at = last == items.rend() ? items.end() : last.base();
    }
    items.insert(at, std::move(moved));
    return true;
}

EditorOrderDraft::Order EditorOrderDraft::requestedOrder(
    const std::vector<NativeMenuItem>& items) const {
    auto result = orderAfter(moves, items);
    if (!result) {
        throw NativeMenuError(NativeMenuError::Case::missing);
    }
    return std::move(*result);
}

std::vector<EditorOrderDraft::NativeStep> EditorOrderDraft::nativeSteps(const Order& order) const {
    std::vector<NativeStep> steps;
    if (!hasPreciseMove()) {
        for (const auto& move : moves) {
            steps.push_back({move.id, move.section, std::nullopt, true});
        }
        return steps;
    }

    const auto moved = destinations();
    for (const auto section : sections) {
        const auto found = order.find(section);
        if (found == order.end()) {
            continue;
        }
        const auto& list = found->second;
        std::size_t start = 0;
        while (start < list.size()) {
            if (!moved.contains(list[start])) {
                ++start;
                continue;
            }
            auto end = start;
            while (end < list.size() && moved.contains(list[end])) {
                ++end;
            }
            if (end == list.size()) {
                // Nothing unmoved to the right: chain each after its left neighbour.
                for (auto i = start; i < end; ++i) {
                    steps.push_back({list[i], section,
                                     i == 0 ? std::nullopt : std::optional(list[i - 1]), false});
                }
                break;
            }
            // Right to left, each before the one placed just before it, starting from the
            // unmoved item that ends the stretch.
            for (auto i = end; i-- > start;) {
                steps.push_back({list[i], section, list[i + 1], true});
            }
            start = end;
        }
    }
    return steps;
}

bool EditorOrderDraft::matches(const Order& requested, const Destinations& changes,
                               const std::vector<NativeMenuItem>& actual) {
    const auto shown = order(actual);
    for (const auto& [id, section] : changes) {
        const auto wanted = requested.find(section);
        const auto seen = shown.find(section);
        if (wanted == requested.end() || seen == shown.end()) {
            return false;
        }
        const auto& wantedList = wanted->second;
        const auto& seenList = seen->second;
        const auto inWanted = std::ranges::find(wantedList, id);
        const auto inSeen = std::ranges::find(seenList, id);
        if (inWanted == wantedList.end() || inSeen == seenList.end()) {
            return false;
        }
        if (neighbour(wantedList, inWanted, -1) != neighbour(seenList, inSeen, -1) ||
            neighbour(wantedList, inWanted, +1) != neighbour(seenList, inSeen, +1)) {
            return false;
        }
    }
    return true;
}

EditorOrderDraft::Order EditorOrderDraft::order(const std::vector<NativeMenuItem>& items) {
    Order result;
    for (const auto section : sections) {
        auto& list = result[section];
        for (const auto& item : items) {
            if (item.section == section) {
                list.push_back(item.id);
            }
        }
    }
    return result;
}

}  // namespace quorvane
