#pragma once

// An event as this application receives it: what the application is handling right now (its
// current event) and what event monitors are shown.
//
// Mouse locations are in the base coordinates of the event's window (origin at the window's
// bottom-left corner, y growing upwards), or in screen coordinates when the event has no window
// of this application.

#include <cstdint>
#include <optional>
#include <string>

#include "base/Geometry.h"
#include "platform/InputEvents.h"
#include "platform/WindowRef.h"

namespace quorvane::platform {

// Virtual key codes of the keys the application looks at (ANSI layout).
namespace keyCode {
inline constexpr std::uint16_t returnKey = 36;
inline constexpr std::uint16_t tab = 48;
inline constexpr std::uint16_t space = 49;
inline constexpr std::uint16_t deleteKey = 51;
inline constexpr std::uint16_t escape = 53;
}  // namespace keyCode

// Event masks as event monitors take them.
namespace eventMask {
inline constexpr std::uint64_t leftMouseDown = eventMaskBit(EventType::leftMouseDown);
inline constexpr std::uint64_t leftMouseUp = eventMaskBit(EventType::leftMouseUp);
inline constexpr std::uint64_t rightMouseDown = eventMaskBit(EventType::rightMouseDown);
inline constexpr std::uint64_t rightMouseUp = eventMaskBit(EventType::rightMouseUp);
inline constexpr std::uint64_t otherMouseDown = eventMaskBit(EventType::otherMouseDown);
inline constexpr std::uint64_t keyDown = eventMaskBit(EventType::keyDown);
inline constexpr std::uint64_t keyUp = eventMaskBit(EventType::keyUp);
inline constexpr std::uint64_t scrollWheel = eventMaskBit(EventType::scrollWheel);
}  // namespace eventMask

// The phase of a scroll that goes on by itself after the fingers left the trackpad.
enum class MomentumPhase { none, began, changed, ended };

struct ApplicationEvent {
    EventType type = EventType::null;
    EventFlags modifierFlags = 0;
    // Key events: the key and the text it types without modifiers ("\r", "\x1b", "q").
    std::uint16_t keyCode = 0;
    std::string characters{};
    Point locationInWindow{};
    // The window of this application the event belongs to, if any.
    std::optional<WindowRef> window{};
    std::int64_t clickCount = 0;
    double scrollingDeltaX = 0;
    double scrollingDeltaY = 0;
    MomentumPhase momentumPhase = MomentumPhase::none;
    // Seconds of system uptime.
    double timestamp = 0;

    bool isMouseDown() const {
        return type == EventType::leftMouseDown || type == EventType::rightMouseDown ||
               type == EventType::otherMouseDown;
    }
    bool isKeyEvent() const { return type == EventType::keyDown || type == EventType::keyUp; }
};

}  // namespace quorvane::platform
