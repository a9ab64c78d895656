#pragma once

// The layout editor's pending moves. Nothing on the menu bar changes while the user drags tiles:
// each accepted drop is recorded here, the editor shows its last reading with these moves applied
// in turn, and applying the layout turns the draft into a wanted order per section (for the
// position table) or a list of drags (for older systems).
//
// A plain value without platform objects or time; it holds item identifiers only. Used on the
// main thread by the editor model, which owns the one draft.
//
// What staging promises: after every accepted drop, applying the recorded moves to the reading
// shows exactly the arrangement that drop produced, however the moves were simplified. A drop
// that puts an item back into the section it has on the menu bar, while no move is precise,
// forgets that item's moves, so putting every moved item back leaves the draft empty. A drop after
// which the arrangement is the menu bar as it is leaves nothing pending.

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "items/NativeMenuItem.h"
#include "items/NativeMenuSection.h"

namespace quorvane {

class EditorOrderDraft {
  public:
    // One requested move. A precise move puts the item immediately before `before` (at the end
    // of the section when absent); a section-only move puts it into the section's default place:
    // first among the visible items, last among the hidden ones.
    struct Move {
        std::string id;
        NativeMenuSection section = NativeMenuSection::visible;
        std::optional<std::string> before;
        bool precise = false;

        friend bool operator==(const Move&, const Move&) = default;
    };

    // One drag when applying by drags: put `id` into `section` immediately before `peer`
    // (`before` true) or after it (false); no peer when it has no neighbour there.
    struct NativeStep {
        std::string id;
        NativeMenuSection section = NativeMenuSection::visible;
        std::optional<std::string> peer;
        bool before = true;

        friend bool operator==(const NativeStep&, const NativeStep&) = default;
    };

    // Section → identifiers in list order; always both editable sections, nothing else.
    using Order = std::map<NativeMenuSection, std::vector<std::string>>;
    // Identifier → the section it is to end in.
    using Destinations = std::map<std::string, NativeMenuSection>;

    // The only sections the editor edits, in this order. `between` and `otherDisplay` are never
    // targets.
    static constexpr std::array<NativeMenuSection, 2> sections{NativeMenuSection::visible,
                                                               NativeMenuSection::hidden};

    // In the order the user made them.
    std::vector<Move> moves;

    // The target section of every moved item; a later move of an item overrides an earlier one.
    Destinations destinations() const;

    // Every moved identifier and every `before` named: the reader keeps their records through a
    // reading so that pending moves keep pointing at the same items.
    std::set<std::string> referencedIDs() const;

    // Records one drop. `items` is the last reading, without moves. A drop that cannot be applied
    // or changes nothing is ignored; afterwards moves that the arrangement no longer needs are
    // dropped (never changing the arrangement).
    void stage(const Move& move, const std::vector<NativeMenuItem>& items);

    // Moves one item within `items`. False, leaving `items` as it was, when the item is missing,
    // not movable or on another display, or when a precise move's `before` is the item itself
    // or is not in the target section.
    static bool apply(const Move& move, std::vector<NativeMenuItem>& items);

    // The order of `items` after every move. Throws `NativeMenuError` `missing` when some move
    // can no longer be applied (an item vanished, became fixed, went to another display, or its
    // `before` left the section).
    Order requestedOrder(const std::vector<NativeMenuItem>& items) const;

    // The drags that produce `order` (normally `requestedOrder`). Without precise moves, one
    // drag per move into its section; otherwise the moved items of each section, placed next to
    // an unmoved item to their right, or after their left neighbour at the section's end.
    std::vector<NativeStep> nativeSteps(const Order& order) const;

    // Whether `actual` shows every changed item in the requested section between the same left
    // and right neighbours as `requested`.
    static bool matches(const Order& requested, const Destinations& changes,
                        const std::vector<NativeMenuItem>& actual);

    // The order of a list of items.
    static Order order(const std::vector<NativeMenuItem>& items);

    bool hasPreciseMove() const;

    friend bool operator==(const EditorOrderDraft&, const EditorOrderDraft&) = default;
};

}  // namespace quorvane
