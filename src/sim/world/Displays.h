#pragma once

// The displays of the simulated desktop and the geometry of their menu bar strips: the status
// bar's thickness, each strip's height (taller under a camera housing), the housing itself, and
// which display's menu bar holds the status items. Observers hear of every change of the
// displays on the main loop.
//
// Geometry is global, top-left origin, y growing downwards. Guarded by the world's lock.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "base/Geometry.h"
#include "sim/scenario/Scenario.h"
#include "sim/world/Scheduler.h"

namespace quorvane::sim {

class Displays {
  public:
    Displays(std::vector<ScenarioScreen> screens, int menuBarScreen, double thickness,
             Scheduler& scheduler);

    const std::vector<ScenarioScreen>& screens() const { return screens_; }
    bool empty() const { return screens_.empty(); }
    double thickness() const { return thickness_; }
    // The display whose menu bar holds the status items (valid while there are displays).
    std::size_t menuBarScreen() const { return menuBarScreen_; }

    double stripHeight(std::size_t screen) const;
    // The menu bar strip across the top of a display.
    Rect strip(std::size_t screen) const;
    std::optional<Rect> cameraHousing(std::size_t screen) const;
    std::optional<std::size_t> containing(Point point) const;
    // The left edge of the leftmost display.
    double leftEdge() const;

    // Takes new displays; the status items move to the primary display when theirs is gone.
    // Observers are told by `announceChange`, once the world has caught up.
    void replace(std::vector<ScenarioScreen> screens);
    void announceChange();
    // Answers whether the menu bar moved.
    bool setMenuBarScreen(std::size_t index);

    std::uint64_t observe(std::function<void()> observer);
    void unobserve(std::uint64_t id);

  private:
    Scheduler& scheduler_;
    std::vector<ScenarioScreen> screens_;
    std::size_t menuBarScreen_ = 0;
    double thickness_ = 24;
    std::map<std::uint64_t, std::function<void()>> observers_;
    std::uint64_t nextObserver_ = 1;
};

}  // namespace quorvane::sim
