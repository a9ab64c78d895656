/*
 * Answers requests for symbol images from a fixed set of names, so a name outside the set gives no
 * image instead of a placeholder.
 */
#include "sim/windows/SimGraphics.h"

namespace quorvane::sim {

SimGraphics::SimGraphics()
    : symbols_{"app",
               "battery.100percent",
               "battery.75percent",
               "bolt.horizontal.circle",
               "chevron.down",
               "chevron.down.circle.fill",
               "chevron.up",
               "chevron.up.circle.fill",
               "clock",
               "gamecontroller.fill",
               "gearshape",
               "keyboard",
               "magnifyingglass",
               "menubar.rectangle",
               "sparkles",
               "speaker.wave.2",
               "switch.2",
               "video.fill",
               "wifi",
               "xmark.circle.fill"} {}

std::optional<platform::Image> SimGraphics::symbolImage(std::string_view name) {
    // The set's transparent comparator allows a lookup by string_view without building a string.
    // The match is exact, case included: "clock" is found, "Clock" is not.
    if (!symbols_.contains(name)) {
        return std::nullopt;
    }
    return platform::Image::symbol(std::string(name));
}

}  // namespace quorvane::sim
