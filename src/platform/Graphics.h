#pragma once

// The platform's image services.

#include <optional>
#include <string_view>

#include "platform/Image.h"

namespace quorvane::platform {

class Graphics {
  public:
    virtual ~Graphics() = default;

    // The system symbol image of that name, if the platform has one.
    virtual std::optional<Image> symbolImage(std::string_view name) = 0;
};

}  // namespace quorvane::platform
