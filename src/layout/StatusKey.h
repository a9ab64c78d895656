#pragma once

// The forms of the position table's keys. A status item's key is "status:" + owner + "::" +
// uid, taken apart at the first "::" after the prefix (the uid may hold "::" itself), both
// parts non-empty; the system's own extras also stand under "module:" keys.

#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

struct StatusKey {
    std::string owner;
    std::string uid;

    static std::optional<StatusKey> parse(std::string_view key);
    friend bool operator==(const StatusKey&, const StatusKey&) = default;
};

// The same parts without copies, for scanning a whole table; they point into the key.
struct StatusKeyView {
    std::string_view owner;
    std::string_view uid;

    static std::optional<StatusKeyView> parse(std::string_view key);
};

// The system's menu bar hosts, whose extras also stand under "module:" keys (ignoring case).
bool isSystemHost(std::string_view bundleIdentifier);

// Whether a key is one of the system clock's entries.
bool isClockKey(std::string_view key);

}  // namespace quorvane
