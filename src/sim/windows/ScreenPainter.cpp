/*
 * Paints by merging two sequences ordered by level, the server's windows and the caller's layers,
 * onto one canvas. Both pictures shift the canvas so that global coordinates land on the bitmap's
 * origin.
 */
#include "sim/windows/ScreenPainter.h"

#include <algorithm>
#include <cmath>

#include "sim/windows/Canvas.h"
#include "sim/windows/ScreenLayer.h"
#include "sim/windows/WindowPainter.h"
#include "sim/windows/WindowServer.h"

namespace quorvane::sim {

Bitmap ScreenPainter::paint(const Rect& screen, const std::vector<ScreenLayer*>& layers) const {
    Bitmap bitmap(static_cast<int>(std::ceil(screen.width)),
                  static_cast<int>(std::ceil(screen.height)));
    Canvas canvas(bitmap);
    // On a display starting at x 1440, global x 1500 lands on pixel 60.
    canvas.translate(-screen.x, -screen.y);
    canvas.fillVerticalGradient(screen, {0.22, 0.36, 0.6, 1}, {0.52, 0.38, 0.62, 1});

    auto windows = server_.windowsFrontToBack();
    std::reverse(windows.begin(), windows.end());
    // Sorting needs a copy; layers of equal level keep the caller's order.
    auto pending = layers;
    std::stable_sort(
        pending.begin(), pending.end(),
        [](const ScreenLayer* a, const ScreenLayer* b) { return a->level() < b->level(); });
    auto nextLayer = pending.begin();
    for (const WindowEntry& entry : windows) {
        // Equality puts a layer beneath the windows of its level. This runs for windows off this
        // display too, without changing the order.
        while (nextLayer != pending.end() && (*nextLayer)->level() <= entry.level) {
            (*nextLayer++)->paint(canvas, screen);
        }
        if (entry.frame.intersects(screen)) {
            WindowPainter::paint(canvas, server_, entry);
        }
    }
    // What remains lies above the last window, or there were no windows.
    while (nextLayer != pending.end()) {
        (*nextLayer++)->paint(canvas, screen);
    }
    return bitmap;
}

Bitmap ScreenPainter::paintWindow(const WindowEntry& entry) const {
    const auto side = [](double length) {
        // An empty side still gets one pixel.
        return std::clamp(static_cast<int>(std::ceil(length)), 1, Bitmap::maximumSide);
    };
    Bitmap bitmap(side(entry.frame.width), side(entry.frame.height));
    Canvas canvas(bitmap);
    canvas.translate(-entry.frame.x, -entry.frame.y);
    WindowPainter::paint(canvas, server_, entry);
    return bitmap;
}

}  // namespace quorvane::sim
