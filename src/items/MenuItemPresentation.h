#pragma once

// How one menu bar extra is named and pictured to the user: a short title, an optional longer
// detail, and an icon choice, with special rules for system extras and a few applications whose
// titles are empty, a badge, an internal name, several lines or a bare number.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "items/NativeMenuItem.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/Workspace.h"

namespace quorvane {

class StringTable;

class MenuItemPresentation {
  public:
    struct Symbol {
        std::string name;
        friend bool operator==(const Symbol&, const Symbol&) = default;
    };
    struct InputBadge {
        std::string text;
        friend bool operator==(const InputBadge&, const InputBadge&) = default;
    };
    struct ParentApplication {
        std::string bundleIdentifier;
        friend bool operator==(const ParentApplication&, const ParentApplication&) = default;
    };
    struct Application {
        friend bool operator==(const Application&, const Application&) = default;
    };
    using Icon = std::variant<Symbol, InputBadge, ParentApplication, Application>;

    // The tail of a system extra's Accessibility identifier, and its symbol.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> systemExtras{{
        {"wifi", "wifi"},
        {"bluetooth", "bolt.horizontal.circle"},
        {"battery", "battery.75percent"},
        {"volume", "speaker.wave.2"},
        {"clock", "clock"},
        {"controlcenter", "switch.2"},
        {"spotlight", "magnifyingglass"},
        {"siri", "sparkles"},
        {"audiovideo", "video.fill"},
    }};

    MenuItemPresentation(const NativeMenuItem& item, const StringTable& strings);

    const std::string& title() const { return title_; }
    const Icon& icon() const { return icon_; }
    const std::optional<std::string>& detail() const { return detail_; }

    // The picture to show for the item owned by `processID`; never absent (the "app" symbol is
    // the last resort).
    platform::Image image(std::int32_t processID, platform::Graphics& graphics,
                          platform::Workspace& workspace) const;

  private:
    std::string title_;
    Icon icon_;
    std::optional<std::string> detail_;
};

}  // namespace quorvane
