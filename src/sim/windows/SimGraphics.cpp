/*
 * Answers symbol lookups from a set of names filled once in the constructor and not changed
 * afterwards, so a name gets the same answer each time.
 */
#include "sim/windows/SimGraphics.h"

namespace quorvane::sim {

SimGraphics::SimGraphics()
    : symbols_{"accessibility",
               "app",
               "arrow.clockwise",
               "arrow.down.circle",
               "arrow.up.arrow.down",
               "battery.100percent",
               "battery.75percent",
               "bolt.horizontal.circle",
               "chevron.down",
               "chevron.down.circle.fill",
               "chevron.up",
               "chevron.up.circle.fill",
               "clock",
               "command",
               "exclamationmark.circle",
               "exclamationmark.triangle.fill",
               "gamecontroller.fill",
               "gearshape",
               "keyboard",
               "lock",
               "lock.circle.fill",
               "magnifyingglass",
               "menubar.rectangle",
               "rectangle.expand.vertical",
               "sparkles",
               "speaker.wave.2",
               "switch.2",
               "tray",
               "video.fill",
               "wifi",
               "xmark.circle.fill"} {}

// The match is exact and case-sensitive: "lock" is found, while "Lock" or "lock.fill" gives none,
// as does an empty name. The set's transparent comparison lets the string_view be looked up
// directly; a string is built only for a name that was found.
std::optional<platform::Image> SimGraphics::symbolImage(std::string_view name) {
    if (!symbols_.contains(name)) {
        return std::nullopt;
    }
    return platform::Image::symbol(std::string(name));
}

}  // namespace quorvane::sim
