/*
 * Converts window frames to top-left coordinates and sorts item frames into sections by where they
 * lie relative to the boundary and the toggle.
 */
#include "items/NativeMenuAnchors.h"

#include <cmath>

namespace quorvane {

NativeMenuAnchors NativeMenuAnchors::fromWindowFrames(const Rect& boundaryFrame,
                                                      const Rect& toggleFrame,
                                                      const std::vector<Rect>& screenFrames) {
    // Flipping uses the primary screen's top edge for every screen: at height 900, a frame with y
    // 876 and height 24 gets y 0.
    const double primaryHeight = screenFrames.empty() ? 0 : screenFrames.front().maxY();
    auto flipped = [primaryHeight](const Rect& frame) {
        return Rect(frame.minX(), primaryHeight - frame.maxY(), frame.width, frame.height);
    };
    NativeMenuAnchors anchors;
    anchors.boundary = flipped(boundaryFrame);
    anchors.toggle = flipped(toggleFrame);
    anchors.display = Rect(0, primaryHeight, 0, 0);
    for (const auto& screen : screenFrames) {
        // Both frames are still unflipped here, so they share one coordinate system.
        if (screen.contains(toggleFrame.center())) {
            anchors.display = flipped(screen);
            break;
        }
    }
    return anchors;
}

bool NativeMenuAnchors::isValid() const {
    return boundary.width > 0 && boundary.width < 100 && toggle.width > 0 && toggle.width < 100 &&
           std::abs(boundary.midY() - toggle.midY()) < 10 && boundary.maxX() <= toggle.minX() + 2 &&
           display.contains(boundary.center()) && display.contains(toggle.center());
}

// The 2 point tolerance allows slight overlaps: with the boundary starting at 500 and the toggle
// ending at 560, a frame ending at 502 is hidden and one starting at 558 is visible.
NativeMenuSection NativeMenuAnchors::section(const Rect& frame) const {
    if (!(std::abs(frame.midY() - toggle.midY()) < 30)) {
        return NativeMenuSection::otherDisplay;
    }
    if (!display.contains(frame.center())) {
        return NativeMenuSection::otherDisplay;
    }
    if (frame.maxX() <= boundary.minX() + 2) {
        return NativeMenuSection::hidden;
    }
    if (frame.minX() >= toggle.maxX() - 2) {
        return NativeMenuSection::visible;
    }
    return NativeMenuSection::between;
}

}  // namespace quorvane
