#pragma once

// The platform's image services.

#include <optional>
#include <string>
#include <string_view>

#include "platform/Image.h"

namespace quorvane::platform {

class Graphics {
  public:
    virtual ~Graphics() = default;

    // The system symbol image of that name, if the platform has one.
    virtual std::optional<Image> symbolImage(std::string_view name) = 0;
    // The same, described to assistive applications by `accessibilityDescription`.
    std::optional<Image> describedSymbolImage(std::string_view name,
                                              std::optional<std::string> accessibilityDescription) {
        auto image = symbolImage(name);
        if (image) {
            image->setAccessibilityDescription(std::move(accessibilityDescription));
        }
        return image;
    }
};

}  // namespace quorvane::platform
