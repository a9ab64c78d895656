#pragma once

// One status item as the system keeps it: another application's extra or one of this
// application's own, with the window it is shown in and where the last layout put it. A
// removed item keeps its record, marked removed.

#include <cstdint>
#include <optional>
#include <string>

#include "base/Geometry.h"
#include "platform/Accessibility.h"
#include "platform/Image.h"
#include "platform/StatusBar.h"
#include "sim/menubar/StatusItemKey.h"
#include "sim/scenario/Scenario.h"

namespace quorvane::sim {

struct StatusItemState {
    std::uint64_t id = 0;
    std::uint64_t sequence = 0;
    std::int32_t pid = 0;
    bool own = false;
    bool removed = false;
    std::string owner;
    std::string uid;
    std::optional<std::string> explicitKey;
    double length = 0;
    bool visible = true;
    bool fixed = false;
    // Extras.
    std::optional<std::string> identifier;
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<std::string> help;
    std::optional<std::string> symbol;
    std::optional<ScenarioPopup> popup;
    std::uint64_t menu = 0;
    platform::AXError pressResult = platform::AXError::success;
    bool pressable = true;
    bool respondsOffScreen = true;
    // This application's button.
    std::optional<platform::Image> image;
    std::optional<std::string> toolTip;
    bool accessibilityElement = true;
    platform::StatusBarButton::Action action;
    std::uint64_t actionMask = platform::eventMaskBit(platform::EventType::leftMouseUp);
    platform::StatusBarButton* button = nullptr;
    // The window: content view width = button superview width + padding.
    double padding = 0;
    std::uint64_t contentView = 0;
    std::uint64_t superview = 0;
    std::uint64_t buttonView = 0;
    std::uint64_t paddingConstraint = 0;
    std::uint64_t heightConstraint = 0;
    std::uint64_t buttonConstraint = 0;
    std::uint32_t windowNumber = 0;
    // Layout.
    std::optional<Rect> frame;
    bool onScreen = false;
    std::uint64_t element = 0;

    std::string key() const { return explicitKey.value_or(statusItemKey(owner, uid)); }
    // Whether the item takes part in the layout.
    bool isShown() const { return !removed && visible; }
};

}  // namespace quorvane::sim
