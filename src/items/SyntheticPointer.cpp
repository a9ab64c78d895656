/*
 * Plays a pointer gesture as synthetic left-button events posted at the HID tap, and undoes what
 * is left of it on destruction. A gesture runs press, drag, drop, then restore. The held position
 * and the moved flag record what is still owed, so a gesture abandoned by an exception still ends
 * with the button up and the cursor home.
 */
#include "items/SyntheticPointer.h"

#include <utility>

#include "items/NativeMenuError.h"

namespace quorvane {

using platform::EventFlags;
using platform::EventType;
using platform::InputEvents;

SyntheticPointer::SyntheticPointer(InputEvents& input, platform::EventSource source, Point home,
                                   EventFlags userFlags)
    : input_(input), source_(source), home_(home), userFlags_(userFlags) {}

SyntheticPointer::~SyntheticPointer() {
    try {
        // The button goes up before the cursor travels home; in the other order the move home
        // would happen with the button still held.
        if (pressedAt_) {
            release();
        }
        if (moved_) {
            restore();
        }
    } catch (...) {
        // Nothing may escape a destructor; the platform calls do not throw in practice.
    }
}

void SyntheticPointer::moveTo(Point point) {
    post(EventType::mouseMoved, point, userFlags_);
    moved_ = true;
}

void SyntheticPointer::press(Point point) {
    // Made before the press, so that the button can always be let go again.
    spareRelease_ = make(EventType::leftMouseUp, point, platform::eventFlags::command);
    post(EventType::leftMouseDown, point, platform::eventFlags::command);
    pressedAt_ = point;
    moved_ = true;
}

void SyntheticPointer::drag(Point point) {
    post(EventType::leftMouseDragged, point, platform::eventFlags::command);
}

void SyntheticPointer::drop(Point point) {
    // If creating the event throws, pressedAt_ stays set and the destructor still lets the button
    // go.
    post(EventType::leftMouseUp, point, platform::eventFlags::command);
    pressedAt_.reset();
}

void SyntheticPointer::restore() {
    // Cleared first, so a throw from the post below does not make the destructor restore again.
    moved_ = false;
    input_.warpMouseCursorPosition(home_);
    post(EventType::mouseMoved, home_, userFlags_);
}

platform::Event SyntheticPointer::make(EventType type, Point point, EventFlags flags) {
    auto event = input_.createMouseEvent(&source_, type, point, platform::MouseButton::left);
    if (!event) {
        throw NativeMenuError(NativeMenuError::Case::events);
    }
    InputEvents::setFlags(*event, flags);
    InputEvents::setIntegerValueField(*event, platform::EventField::mouseEventClickState, 1);
    return *event;
}

void SyntheticPointer::post(EventType type, Point point, EventFlags flags) {
    input_.post(platform::EventTapLocation::hid, make(type, point, flags));
}

void SyntheticPointer::release() {
    // Requires a held button. Drags do not update pressedAt_, so this releases where the press
    // happened.
    const Point at = *std::exchange(pressedAt_, std::nullopt);
    auto event =
        input_.createMouseEvent(&source_, EventType::leftMouseUp, at, platform::MouseButton::left);
    if (event) {
        InputEvents::setFlags(*event, platform::eventFlags::command);
        InputEvents::setIntegerValueField(*event, platform::EventField::mouseEventClickState, 1);
    } else {
        // Falls back to the event made in press() instead of throwing.
        event = spareRelease_;
    }
    if (event) {
        input_.post(platform::EventTapLocation::hid, *event);
    }
}

}  // namespace quorvane
