/*
 * Converts a version between dotted text and three numbers; text() writes all three, so "27" comes
 * back as "27.0.0".
 */
#include "platform/SystemInfo.h"

#include <charconv>

namespace quorvane::platform {

std::optional<OperatingSystemVersion> OperatingSystemVersion::parse(std::string_view text) {
    int parts[3] = {0, 0, 0};
    int count = 0;
    const char* cursor = text.data();
    const char* end = text.data() + text.size();
    while (true) {
        if (count == 3) {
            return std::nullopt;
        }
        int value = 0;
        auto [next, error] = std::from_chars(cursor, end, value);
        // An empty part ("", "27.") or an overflowing one is an error; from_chars accepts "-1",
        // hence the sign check.
        if (error != std::errc{} || next == cursor || value < 0) {
            return std::nullopt;
        }
        parts[count++] = value;
        cursor = next;
        if (cursor == end) {
            break;
        }
        if (*cursor != '.') {
            return std::nullopt;
        }
        ++cursor;
    }
    return OperatingSystemVersion{parts[0], parts[1], parts[2]};
}

std::string OperatingSystemVersion::text() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

}  // namespace quorvane::platform
