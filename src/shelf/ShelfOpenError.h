#pragma once

// A press on a picked shelf item that the item's application refused: the Accessibility result
// code, and the item's title for the text the user sees.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Error.h"

namespace quorvane {

class ShelfOpenError : public Error {
  public:
    static constexpr std::string_view errorDomain = "Quorvane.Shelf";

    ShelfOpenError(std::int32_t resultCode, std::string title);

    std::int32_t resultCode() const { return resultCode_; }
    const std::string& title() const { return title_; }

    std::string localizedDescription(const StringTable& strings) const override;

  private:
    std::int32_t resultCode_;
    std::string title_;
};

}  // namespace quorvane
