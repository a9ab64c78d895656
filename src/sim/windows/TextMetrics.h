#pragma once

// The simulated platform's text measurement. Layout must not depend on the fonts a machine has,
// so widths come from a fixed table of advances (those of the font pictures prefer), scaled by
// the font's size and rounded up to whole points. Pictures draw with real fonts inside the
// rectangles these measurements give.

#include <string>
#include <string_view>
#include <vector>

#include "platform/Image.h"

namespace quorvane::sim {

class TextMetrics {
  public:
    // The width of one line of text.
    static double width(std::string_view text, const platform::Font& font);
    static double lineHeight(const platform::Font& font);
    // The lines of `text` that fit `width`: broken at spaces, inside a word only when the word
    // alone is wider; explicit line breaks are kept. Never empty.
    static std::vector<std::string> wrap(std::string_view text, const platform::Font& font,
                                         double width);
    // The lines as wrap() gives them, the last one marked with an ellipsis when more were cut
    // off by `maximumLines` (0 for no limit).
    static std::vector<std::string> wrap(std::string_view text, const platform::Font& font,
                                         double width, int maximumLines);
};

}  // namespace quorvane::sim
