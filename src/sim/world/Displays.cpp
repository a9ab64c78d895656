/*
 * Keeps the list of displays and derives the menu bar geometry from it: the strip height feeds
 * both the strip's rectangle and the camera housing's. One index marks the display with the status
 * items and falls back to 0 when it no longer fits the list. Callers hold the world's lock; the
 * work posted by announceChange takes it itself. Replacing the displays tells no observer until
 * announceChange is called.
 */
#include "sim/world/Displays.h"

#include <algorithm>
#include <limits>

namespace quorvane::sim {

namespace {

// Under a camera housing the strip is as tall as the housing.
constexpr double housingStripHeight = 32;

}  // namespace

Displays::Displays(std::vector<ScenarioScreen> screens, int menuBarScreen, double thickness,
                   Scheduler& scheduler)
    : scheduler_(scheduler),
      screens_(std::move(screens)),
      menuBarScreen_(static_cast<std::size_t>(std::max(menuBarScreen, 0))),
      thickness_(thickness) {
    if (menuBarScreen_ >= screens_.size()) {
        menuBarScreen_ = 0;
    }
}

double Displays::stripHeight(std::size_t screen) const {
    const ScenarioScreen& described = screens_.at(screen);
    // A height given by the scenario wins, even under a housing. Otherwise a thickness of 24 gives
    // 32 under a housing, while 37 stays 37.
    if (described.menuBarHeight) {
        return *described.menuBarHeight;
    }
    return described.cameraHousingWidth ? std::max(housingStripHeight, thickness_) : thickness_;
}

Rect Displays::strip(std::size_t screen) const {
    const Rect& frame = screens_.at(screen).frame;
    return Rect(frame.minX(), frame.minY(), frame.width, stripHeight(screen));
}

std::optional<Rect> Displays::cameraHousing(std::size_t screen) const {
    const ScenarioScreen& described = screens_.at(screen);
    if (!described.cameraHousingWidth) {
        return std::nullopt;
    }
    const double width = *described.cameraHousingWidth;
    return Rect(described.frame.midX() - width / 2, described.frame.minY(), width,
                stripHeight(screen));
}

std::optional<std::size_t> Displays::containing(Point point) const {
    // Where frames overlap, the first display in the list wins.
    for (std::size_t i = 0; i < screens_.size(); ++i) {
        if (screens_[i].frame.contains(point)) {
            return i;
        }
    }
    return std::nullopt;
}

double Displays::leftEdge() const {
    double left = std::numeric_limits<double>::infinity();
    for (const ScenarioScreen& screen : screens_) {
        left = std::min(left, screen.frame.minX());
    }
    // With no displays the search leaves infinity, which must not reach a caller's arithmetic.
    return screens_.empty() ? 0 : left;
}

void Displays::replace(std::vector<ScenarioScreen> screens) {
    screens_ = std::move(screens);
    if (menuBarScreen_ >= screens_.size()) {
        menuBarScreen_ = 0;
    }
}

bool Displays::setMenuBarScreen(std::size_t index) {
    // Answering false for an unchanged index lets World::setMenuBarScreen leave popups open and
    // skip the layout.
    if (index >= screens_.size() || index == menuBarScreen_) {
        return false;
    }
    menuBarScreen_ = index;
    return true;
}

std::uint64_t Displays::observe(std::function<void()> observer) {
    const std::uint64_t id = nextObserver_++;
    observers_[id] = std::move(observer);
    return id;
}

void Displays::unobserve(std::uint64_t id) {
    observers_.erase(id);
}

void Displays::announceChange() {
    for (const auto& [id, observer] : observers_) {
        // Posted by id rather than by callback, so that an observer removed before the loop gets
        // here is skipped.
        scheduler_.post([this, id = id] {
            std::function<void()> callback;
            {
                auto held = scheduler_.lock();
                auto found = observers_.find(id);
                if (found == observers_.end()) {
                    return;
                }
                // Copied here and called after the lock is released: the mutex is not recursive,
                // and an observer that calls SimScreens::screens() takes it again.
                callback = found->second;
            }
            callback();
        });
    }
}

}  // namespace quorvane::sim
