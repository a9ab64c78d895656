/*
 * Presents a refused press as an Error whose code is the Accessibility result in decimal, and puts
 * the item's title into the "shelf.openFailed" text.
 */
#include "shelf/ShelfOpenError.h"

#include "base/StringTable.h"

namespace quorvane {

ShelfOpenError::ShelfOpenError(std::int32_t resultCode, std::string title)
    : Error(std::string(errorDomain), std::to_string(resultCode)),
      resultCode_(resultCode),
      title_(std::move(title)) {}

std::string ShelfOpenError::localizedDescription(const StringTable& strings) const {
    return strings.format("shelf.openFailed", {title_});
}

}  // namespace quorvane
