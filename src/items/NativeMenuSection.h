#pragma once

// The section of the menu bar an extra belongs to, seen from this application's own items.

#include <array>
#include <functional>
#include <ostream>

#include "base/RawValue.h"

namespace quorvane {

enum class NativeMenuSection {
    hidden,        // left of the boundary; pushed off the screen when folded
    visible,       // right of the toggle; always shown
    between,       // between the boundary and the toggle
    otherDisplay,  // on another display, or off the anchors' menu bar row
};

inline const std::array<RawValueEntry<NativeMenuSection>, 4>& rawValueTable(NativeMenuSection) {
    static constexpr std::array<RawValueEntry<NativeMenuSection>, 4> table{{
        {NativeMenuSection::hidden, "hidden"},
        {NativeMenuSection::visible, "visible"},
        {NativeMenuSection::between, "between"},
        {NativeMenuSection::otherDisplay, "otherDisplay"},
    }};
    return table;
}

inline std::ostream& operator<<(std::ostream& out, NativeMenuSection section) {
    return out << rawValue(section);
}

}  // namespace quorvane
