#pragma once

// The platform's input event services: creating and posting synthetic mouse events, the state
// of the pointer, buttons and modifier keys, and listen-only taps on the session's events.
//
// Posting and the state queries are thread-safe; a tap's callbacks run on the run loop it was
// attached to.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "base/Geometry.h"

namespace quorvane {
class RunLoop;
}

namespace quorvane::platform {

enum class EventType : std::uint32_t {
    null = 0,
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    rightMouseDragged = 7,
    keyDown = 10,
    keyUp = 11,
    flagsChanged = 12,
    scrollWheel = 22,
    otherMouseDown = 25,
    otherMouseUp = 26,
    otherMouseDragged = 27,
    tapDisabledByTimeout = 0xFFFFFFFE,
    tapDisabledByUserInput = 0xFFFFFFFF,
};

// The bit of an event type in an event mask.
constexpr std::uint64_t eventMaskBit(EventType type) {
    return std::uint64_t{1} << static_cast<std::uint32_t>(type);
}

using EventFlags = std::uint64_t;
namespace eventFlags {
inline constexpr EventFlags shift = 0x20000;
inline constexpr EventFlags control = 0x40000;
inline constexpr EventFlags option = 0x80000;
inline constexpr EventFlags command = 0x100000;
// Shift, control, option and command together.
inline constexpr EventFlags modifiers = 0x1E0000;
}  // namespace eventFlags

enum class MouseButton : std::uint32_t { left = 0, right = 1, center = 2 };

enum class EventSourceState : std::int32_t {
    privateState = -1,
    combinedSession = 0,
    hidSystem = 1
};

enum class EventTapLocation : std::uint32_t { hid = 0, session = 1, annotatedSession = 2 };
enum class EventTapPlacement : std::uint32_t { headInsert = 0, tailAppend = 1 };
enum class EventTapOptions : std::uint32_t { defaultTap = 0, listenOnly = 1 };

// An event source. Events created from one carry its identity.
struct EventSource {
    std::uint64_t identifier = 0;
    double localEventsSuppressionInterval = 0.25;
};

enum class EventField : std::uint32_t { mouseEventClickState = 1 };

// One event as created, posted or seen by a tap. Time stamps are nanoseconds of system uptime.
struct Event {
    EventType type = EventType::null;
    Point location;  // global, top-left origin
    EventFlags flags = 0;
    std::uint64_t timestamp = 0;
    MouseButton button = MouseButton::left;
    std::int64_t clickState = 0;
    std::optional<std::uint64_t> source;
};

// A listen-only tap. Callbacks start once it is attached to a run loop and enabled.
class EventTap {
  public:
    using Callback = std::function<void(EventType type, const Event& event)>;

    virtual ~EventTap() = default;
    // Creates the tap's run loop source and adds it to `loop`; false when no source can be made.
    virtual bool attach(RunLoop& loop) = 0;
    virtual void detach() = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    // The tap receives nothing more; it cannot be enabled again.
    virtual void invalidate() = 0;
};

class InputEvents {
  public:
    virtual ~InputEvents() = default;

    // Whether this process may post input events, and asking the user to allow it (the answer
    // is whether access is granted now).
    virtual bool preflightPostEventAccess() = 0;
    virtual bool requestPostEventAccess() = 0;

    virtual std::optional<EventSource> createEventSource(EventSourceState state) = 0;
    virtual void setLocalEventsSuppressionInterval(EventSource& source, double seconds) = 0;
    // The modifier flags held now in that state.
    virtual EventFlags flagsState(EventSourceState state) = 0;
    // The mouse buttons held now, one bit per button (bit 0 the left one).
    virtual std::uint32_t pressedMouseButtons() = 0;

    // An event without a source that carries the pointer's location; none when the system
    // cannot make one.
    virtual std::optional<Event> createEvent() = 0;
    virtual std::optional<Event> createMouseEvent(const EventSource* source, EventType type,
                                                  Point location, MouseButton button) = 0;
    static void setFlags(Event& event, EventFlags flags) { event.flags = flags; }
    static void setIntegerValueField(Event& event, EventField field, std::int64_t value) {
        if (field == EventField::mouseEventClickState) {
            event.clickState = value;
        }
    }

    virtual void post(EventTapLocation location, const Event& event) = 0;
    // Moves the pointer without an event; answers whether it moved.
    virtual bool warpMouseCursorPosition(Point location) = 0;

    // None when the tap cannot be created.
    virtual std::shared_ptr<EventTap> createTap(EventTapLocation location,
                                                EventTapPlacement placement,
                                                EventTapOptions options, std::uint64_t eventMask,
                                                EventTap::Callback callback) = 0;
};

}  // namespace quorvane::platform
