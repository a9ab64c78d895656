/*
 * Creates and posts simulated input events, and hands out event taps, on top of the shared world.
 * Methods that touch world state hold its mutex, and posted events go to the world's handler. A
 * tap is split in two: the world keeps a TapState in its list, and the SimEventTap given to the
 * caller changes that same state. Invalidating a tap therefore clears the shared flags and leaves
 * the list entry in place.
 */
#include "sim/SimInputEvents.h"

namespace quorvane::sim {
namespace {

class SimEventTap final : public platform::EventTap {
  public:
    SimEventTap(std::weak_ptr<int> world, std::mutex& mutex, std::shared_ptr<World::TapState> state)
        : world_(std::move(world)), mutex_(mutex), state_(std::move(state)) {}
    ~SimEventTap() override {
        // A tap may outlive the world, and mutex_ would then dangle, so the state is left alone
        // once the world is gone. The other methods lock without this check and need a living
        // world.
        if (world_.lock()) {
            invalidate();
        }
    }

    bool attach(RunLoop& loop) override {
        std::lock_guard lock(mutex_);
        if (!state_->valid) {
            return false;
        }
        state_->loop = &loop;
        return true;
    }
    void detach() override {
        std::lock_guard lock(mutex_);
        // Only the loop is dropped; valid and enabled stay as they are, so the tap can be attached
        // again.
        state_->loop = nullptr;
    }
    void setEnabled(bool enabled) override {
        std::lock_guard lock(mutex_);
        // An invalidated tap cannot be switched back on: the request is accepted but enabled stays
        // false.
        state_->enabled = enabled && state_->valid;
    }
    bool isEnabled() const override {
        std::lock_guard lock(mutex_);
        return state_->enabled;
    }
    void invalidate() override {
        std::lock_guard lock(mutex_);
        state_->valid = false;
        state_->enabled = false;
        state_->loop = nullptr;
    }

  private:
    std::weak_ptr<int> world_;  // the mutex lives as long as the world
    std::mutex& mutex_;
    std::shared_ptr<World::TapState> state_;
};

}  // namespace

// Counts in ticks of the world's clock, so timestamps follow simulated time. It takes no lock
// here, and the create methods call it with the mutex already held.
std::uint64_t SimInputEvents::timestamp() const {
    return static_cast<std::uint64_t>(world_.clock().now().time_since_epoch().count());
}

bool SimInputEvents::preflightPostEventAccess() {
    std::lock_guard lock(world_.mutex_);
    return world_.postAccess_;
}

bool SimInputEvents::requestPostEventAccess() {
    std::lock_guard lock(world_.mutex_);
    // Counts requests even when access was already granted. A request can grant access but never
    // withdraws it.
    ++world_.requestCount_;
    if (world_.grantOnRequest_) {
        world_.postAccess_ = true;
    }
    return world_.postAccess_;
}

std::optional<platform::EventSource> SimInputEvents::createEventSource(platform::EventSourceState) {
    std::lock_guard lock(world_.mutex_);
    if (world_.eventCreationFails_) {
        return std::nullopt;
    }
    // The number advances only when a source is really created, so a failed attempt leaves no gap.
    return platform::EventSource{nextSource_++, 0.25};
}

void SimInputEvents::setLocalEventsSuppressionInterval(platform::EventSource& source,
                                                       double seconds) {
    source.localEventsSuppressionInterval = seconds;
}

platform::EventFlags SimInputEvents::flagsState(platform::EventSourceState state) {
    // The private state sees none of the user's modifiers; the other states all report the same
    // ones.
    if (state == platform::EventSourceState::privateState) {
        return 0;
    }
    std::lock_guard lock(world_.mutex_);
    return world_.userModifiers_;
}

std::uint32_t SimInputEvents::pressedMouseButtons() {
    std::lock_guard lock(world_.mutex_);
    // Merges two bit masks: user buttons 0b01 and posted buttons 0b10 give 0b11. A button held in
    // both stays reported until both release it.
    return world_.userButtons_ | world_.postedButtons_;
}

std::optional<platform::Event> SimInputEvents::createEvent() {
    std::lock_guard lock(world_.mutex_);
    if (world_.eventCreationFails_) {
        return std::nullopt;
    }
    platform::Event event;
    // Starts from the current pointer and modifiers, unlike createMouseEvent, which takes the
    // caller's location and leaves flags at their default.
    event.location = world_.pointer_;
    event.flags = world_.userModifiers_;
    event.timestamp = timestamp();
    return event;
}

std::optional<platform::Event> SimInputEvents::createMouseEvent(const platform::EventSource* source,
                                                                platform::EventType type,
                                                                Point location,
                                                                platform::MouseButton button) {
    std::lock_guard lock(world_.mutex_);
    if (world_.eventCreationFails_) {
        return std::nullopt;
    }
    platform::Event event;
    event.type = type;
    event.location = location;
    event.timestamp = timestamp();
    event.button = button;
    if (source) {
        event.source = source->identifier;
    }
    return event;
}

void SimInputEvents::post(platform::EventTapLocation, const platform::Event& event) {
    std::lock_guard lock(world_.mutex_);
    // The tap location is ignored, so events posted at different locations take the same path.
    world_.handleEventLocked(event, true);
}

bool SimInputEvents::warpMouseCursorPosition(Point location) {
    std::lock_guard lock(world_.mutex_);
    // Sets the pointer directly without passing an event to handleEventLocked.
    world_.pointer_ = location;
    return true;
}

std::shared_ptr<platform::EventTap> SimInputEvents::createTap(
    platform::EventTapLocation, platform::EventTapPlacement, platform::EventTapOptions,
    std::uint64_t eventMask, platform::EventTap::Callback callback) {
    std::lock_guard lock(world_.mutex_);
    // An empty callback is refused up front, giving null just like a configured creation failure.
    if (world_.tapCreationFails_ || !callback) {
        return nullptr;
    }
    auto state = std::make_shared<World::TapState>();
    state->mask = eventMask;
    state->callback = std::move(callback);
    // The list takes its own shared copy first; the move on the next line empties the local
    // pointer, so this order matters.
    world_.taps_.push_back(state);
    return std::make_shared<SimEventTap>(world_.alive_, world_.mutex_, std::move(state));
}

}  // namespace quorvane::sim
