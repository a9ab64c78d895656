#pragma once

// A drag under way in the layout editor: the dragged item, and the pointer in the content's
// coordinates.

#include "base/Geometry.h"
#include "items/NativeMenuItem.h"

namespace quorvane {

struct EditorDrag {
    NativeMenuItem item;
    Point point;
};

}  // namespace quorvane
