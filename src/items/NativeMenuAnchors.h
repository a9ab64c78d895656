#pragma once

// The geometry that decides sections: the frames of this application's boundary and toggle
// status items and of the display that holds the toggle, in global points with a top-left origin.

#include <vector>

#include "base/Geometry.h"
#include "items/NativeMenuSection.h"

namespace quorvane {

struct NativeMenuAnchors {
    Rect boundary;
    Rect toggle;
    Rect display;

    // From the two status item windows' frames in window-system coordinates (bottom-left
    // origin). `screenFrames` are the screens' frames in the system's order, the primary first;
    // with no screen holding the toggle's centre the display is empty and the anchors invalid.
    static NativeMenuAnchors fromWindowFrames(const Rect& boundaryFrame, const Rect& toggleFrame,
                                              const std::vector<Rect>& screenFrames);

    bool isValid() const;
    NativeMenuSection section(const Rect& frame) const;

    friend bool operator==(const NativeMenuAnchors&, const NativeMenuAnchors&) = default;
};

}  // namespace quorvane
