/*
 * Translates the simulated displays from global top-left coordinates into the bottom-left ones of
 * the window system, and passes change observers on to Displays. A call to screens() holds the
 * world's lock throughout, so its answer describes a single state of the displays. Observers run
 * later on the main loop without that lock and may call screens() again.
 */
#include "sim/world/SimScreens.h"

namespace quorvane::sim {

std::vector<platform::Screen> SimScreens::screens() {
    auto world = world_.lock();
    const Displays& displays = world.displays();
    std::vector<platform::Screen> result;
    if (displays.empty()) {
        return result;
    }
    // Window-system coordinates flip y around the primary display's height.
    const double height = displays.screens().front().frame.maxY();
    // With a primary display of 1440x900 at (0,0) and a strip of 24, the visible area (0,24)
    // 1440x876 becomes y = 900 - 900 = 0. A display above it, with maxY 0, lands at y = 900.
    auto flip = [height](const Rect& rect) {
        return Rect(rect.minX(), height - rect.maxY(), rect.width, rect.height);
    };
    for (std::size_t i = 0; i < displays.screens().size(); ++i) {
        const ScenarioScreen& described = displays.screens()[i];
        const Rect& frame = described.frame;
        const double strip = displays.stripHeight(i);
        platform::Screen screen;
        screen.displayID = static_cast<std::uint32_t>(i + 1);
        screen.localizedName = described.name;
        screen.frame = flip(frame);
        screen.visibleFrame =
            flip(Rect(frame.minX(), frame.minY() + strip, frame.width, frame.height - strip));
        // The areas beside the housing share its height: on a frame 1512 wide, a centred housing
        // of 200 leaves 656 on either side.
        if (auto housing = displays.cameraHousing(i)) {
            screen.auxiliaryTopLeftArea =
                flip(Rect(frame.minX(), frame.minY(), housing->minX() - frame.minX(), strip));
            screen.auxiliaryTopRightArea =
                flip(Rect(housing->maxX(), frame.minY(), frame.maxX() - housing->maxX(), strip));
            screen.safeAreaInsets.top = strip;
        }
        result.push_back(std::move(screen));
    }
    return result;
}

Subscription SimScreens::observeChanges(std::function<void()> observer) {
    const std::uint64_t id = world_.lock().displays().observe(std::move(observer));
    // The subscription may outlive the world, so it checks the lifetime token before it uses the
    // captured pointer.
    return Subscription([&world = world_, alive = world_.scheduler().lifetime(), id] {
        if (alive.lock()) {
            world.lock().displays().unobserve(id);
        }
    });
}

}  // namespace quorvane::sim
