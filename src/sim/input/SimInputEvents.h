#pragma once

// The input event services of the simulated desktop. Posted events act on the world as the
// user's own would: they move the pointer, press and release buttons, open what they click and,
// before 27.0.0, a command-drag of a status item along the bar moves it where it is dropped.
// Every event is also seen by the taps whose mask asks for it. Thread-safe.

#include <atomic>

#include "platform/InputEvents.h"
#include "sim/world/World.h"

namespace quorvane::sim {

class SimInputEvents final : public platform::InputEvents {
  public:
    explicit SimInputEvents(World& world) : world_(world) {}

    bool preflightPostEventAccess() override;
    bool requestPostEventAccess() override;
    std::optional<platform::EventSource> createEventSource(
        platform::EventSourceState state) override;
    void setLocalEventsSuppressionInterval(platform::EventSource& source, double seconds) override;
    platform::EventFlags flagsState(platform::EventSourceState state) override;
    std::uint32_t pressedMouseButtons() override;
    std::optional<platform::Event> createEvent() override;
    std::optional<platform::Event> createMouseEvent(const platform::EventSource* source,
                                                    platform::EventType type, Point location,
                                                    platform::MouseButton button) override;
    void post(platform::EventTapLocation location, const platform::Event& event) override;
    bool warpMouseCursorPosition(Point location) override;
    std::shared_ptr<platform::EventTap> createTap(platform::EventTapLocation location,
                                                  platform::EventTapPlacement placement,
                                                  platform::EventTapOptions options,
                                                  std::uint64_t eventMask,
                                                  platform::EventTap::Callback callback) override;

  private:
    World& world_;
    std::atomic<std::uint64_t> nextSource_ = 1;
};

}  // namespace quorvane::sim
