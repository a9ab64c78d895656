/*
 * Answers the application's input calls from the simulated world, taking the world's lock for the
 * state they share. Created events are plain values that change nothing until post() hands them to
 * the event router as posted input. Scenario faults can make the creation of sources, events and
 * taps fail, which callers see as an empty optional or a null pointer.
 */
#include "sim/input/SimInputEvents.h"

#include "sim/input/SimEventTap.h"

namespace quorvane::sim {

bool SimInputEvents::preflightPostEventAccess() {
    return world_.lock().permissions().postEventAccess;
}

bool SimInputEvents::requestPostEventAccess() {
    auto world = world_.lock();
    Permissions& permissions = world.permissions();
    // Counts requests that are refused as well; a grant stays in the permissions, so later
    // preflight checks see it.
    ++permissions.postEventAccessRequests;
    if (permissions.grantPostEventAccessOnRequest) {
        permissions.postEventAccess = true;
    }
    return permissions.postEventAccess;
}

std::optional<platform::EventSource> SimInputEvents::createEventSource(platform::EventSourceState) {
    if (world_.lock().faults().eventCreationFails) {
        return std::nullopt;
    }
    // The lock is already released here, so the counter is atomic to keep identifiers distinct
    // across threads.
    return platform::EventSource{nextSource_++, 0.25};
}

void SimInputEvents::setLocalEventsSuppressionInterval(platform::EventSource& source,
                                                       double seconds) {
    source.localEventsSuppressionInterval = seconds;
}

platform::EventFlags SimInputEvents::flagsState(platform::EventSourceState state) {
    // The private state starts with no modifiers; the other states report what the user holds.
    if (state == platform::EventSourceState::privateState) {
        return 0;
    }
    return world_.lock().input().heldModifiers();
}

std::uint32_t SimInputEvents::pressedMouseButtons() {
    return world_.lock().input().pressedButtons();
}

std::optional<platform::Event> SimInputEvents::createEvent() {
    auto world = world_.lock();
    if (world.faults().eventCreationFails) {
        return std::nullopt;
    }
    platform::Event event;
    event.location = world.input().pointer();
    event.flags = world.input().heldModifiers();
    event.timestamp = world_.scheduler().timestamp();
    return event;
}

std::optional<platform::Event> SimInputEvents::createMouseEvent(const platform::EventSource* source,
                                                                platform::EventType type,
                                                                Point location,
                                                                platform::MouseButton button) {
    if (world_.lock().faults().eventCreationFails) {
        return std::nullopt;
    }
    // Unlike createEvent(), this does not copy the held modifiers: the flags keep their default
    // until the caller sets them.
    platform::Event event;
    event.type = type;
    event.location = location;
    event.timestamp = world_.scheduler().timestamp();
    event.button = button;
    if (source) {
        event.source = source->identifier;
    }
    return event;
}

void SimInputEvents::post(platform::EventTapLocation, const platform::Event& event) {
    // The temporary lock lasts to the end of the statement, so the router handles the whole event
    // under it.
    world_.lock().input().handle(event, EventRouter::Origin::posted);
}

bool SimInputEvents::warpMouseCursorPosition(Point location) {
    world_.lock().input().warp(location);
    return true;
}

std::shared_ptr<platform::EventTap> SimInputEvents::createTap(
    platform::EventTapLocation, platform::EventTapPlacement, platform::EventTapOptions,
    std::uint64_t eventMask, platform::EventTap::Callback callback) {
    auto world = world_.lock();
    // An empty callback is refused because delivery calls it without a test.
    if (world.faults().tapCreationFails || !callback) {
        return nullptr;
    }
    // The new tap has no loop and is disabled, so it hears nothing until it is attached and
    // enabled.
    return std::make_shared<SimEventTap>(world_.scheduler(),
                                         world.taps().add(eventMask, std::move(callback)));
}

}  // namespace quorvane::sim
