/*
 * Splits position-table keys into owner and uid and recognises the keys that belong to the clock.
 * The view parser does the splitting without copying; the owning parser and the clock test both go
 * through it, so the accepted form is decided in one place.
 */
#include "layout/StatusKey.h"

#include <algorithm>
#include <array>

#include "base/Text.h"

namespace quorvane {

namespace {

constexpr std::string_view statusPrefix = "status:";
constexpr std::string_view separator = "::";
constexpr std::array<std::string_view, 3> systemHosts = {
    "com.apple.menubaragent", "com.apple.controlcenter", "com.apple.systemuiserver"};

}  // namespace

std::optional<StatusKeyView> StatusKeyView::parse(std::string_view key) {
    if (!key.starts_with(statusPrefix)) {
        return std::nullopt;
    }
    const auto rest = key.substr(statusPrefix.size());
    const auto split = rest.find(separator);
    // A lone owner such as "status:a" has no separator and is no status key.
    if (split == std::string_view::npos) {
        return std::nullopt;
    }
    StatusKeyView result{rest.substr(0, split), rest.substr(split + separator.size())};
    // Turns away "status:::x" (empty owner) and "status:a::" (empty uid).
    if (result.owner.empty() || result.uid.empty()) {
        return std::nullopt;
    }
    return result;
}

std::optional<StatusKey> StatusKey::parse(std::string_view key) {
    const auto view = StatusKeyView::parse(key);
    if (!view) {
        return std::nullopt;
    }
    // Copies both parts, so the result may outlive the key.
    return StatusKey{std::string(view->owner), std::string(view->uid)};
}

bool isSystemHost(std::string_view bundleIdentifier) {
    return std::any_of(systemHosts.begin(), systemHosts.end(), [&](std::string_view host) {
        return text::equalsIgnoringCase(bundleIdentifier, host);
    });
}

bool isClockKey(std::string_view key) {
    if (text::equalsIgnoringCase(key, "module:clock")) {
        return true;
    }
    const auto status = StatusKeyView::parse(key);
    // The uid alone does not decide: an item of some other owner may also be called "clock".
    return status && isSystemHost(status->owner) &&
           (text::equalsIgnoringCase(status->uid, "clock") ||
            text::equalsIgnoringCase(status->uid, "com.apple.menuextra.clock"));
}

}  // namespace quorvane
