/*
 * Reports the simulated displays as platform screens and lets callers subscribe to display
 * changes. The world stores rectangles with y growing downwards from the top of the first display,
 * while the platform's grow upwards, so each rectangle is flipped on the way out. Reading the
 * screens, adding an observer and dropping one all happen under the world's mutex.
 */
#include "sim/SimScreens.h"

namespace quorvane::sim {

std::vector<platform::Screen> SimScreens::screens() {
    std::lock_guard lock(world_.mutex_);
    std::vector<platform::Screen> result;
    if (world_.screens_.empty()) {
        return result;
    }
    // Window-system coordinates flip y around the primary display's height.
    const double height = world_.screens_.front().frame.maxY();
    // With a primary display 900 high, the area below a 24-point strip (y 24, height 876) becomes
    // y 900 - 900 = 0 with the same height.
    auto flip = [height](const Rect& rect) {
        return Rect(rect.minX(), height - rect.maxY(), rect.width, rect.height);
    };
    for (std::size_t i = 0; i < world_.screens_.size(); ++i) {
        const ScenarioScreen& described = world_.screens_[i];
        const double strip = world_.stripHeightLocked(i);
        platform::Screen screen;
        screen.displayID = static_cast<std::uint32_t>(i + 1);
        screen.localizedName = described.name;
        screen.frame = flip(described.frame);
        screen.visibleFrame = flip(Rect(described.frame.minX(), described.frame.minY() + strip,
                                        described.frame.width, described.frame.height - strip));
        if (auto housing = world_.housingLocked(i)) {
            screen.auxiliaryTopLeftArea =
                flip(Rect(described.frame.minX(), described.frame.minY(),
                          housing->minX() - described.frame.minX(), strip));
            screen.auxiliaryTopRightArea =
                flip(Rect(housing->maxX(), described.frame.minY(),
                          described.frame.maxX() - housing->maxX(), strip));
            screen.safeAreaInsets.top = strip;
        }
        result.push_back(std::move(screen));
    }
    return result;
}

Subscription SimScreens::observeChanges(std::function<void()> observer) {
    std::lock_guard lock(world_.mutex_);
    const std::uint64_t id = world_.nextObserver_++;
    world_.screenObservers_[id] = std::move(observer);
    // The weak pointer is checked before the world reference is used, because a subscription can
    // outlive the world.
    return Subscription([&world = world_, alive = std::weak_ptr<int>(world_.alive_), id] {
        if (alive.lock()) {
            std::lock_guard inner(world.mutex_);
            world.screenObservers_.erase(id);
        }
    });
}

}  // namespace quorvane::sim
