#pragma once

// What the platform tells about the system and this process: the operating system version, the
// main bundle, the process and its arguments, the preferred localisations and the uptime.
// Thread-safe.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Time.h"

namespace quorvane::platform {

struct OperatingSystemVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;

    friend auto operator<=>(const OperatingSystemVersion&, const OperatingSystemVersion&) = default;

    // "27", "27.1" or "27.1.2"; none for anything else.
    static std::optional<OperatingSystemVersion> parse(std::string_view text);
    std::string text() const;
};

// From this version on the system places status items by the weights of its position table:
// items can be moved by editing it, and this application folds with spacers. Before it, items
// keep the order command-drags give them.
inline constexpr OperatingSystemVersion positionTableSystem{27, 0, 0};

class SystemInfo {
  public:
    virtual ~SystemInfo() = default;

    virtual OperatingSystemVersion operatingSystemVersion() = 0;
    bool isOperatingSystemAtLeast(OperatingSystemVersion version) {
        return operatingSystemVersion() >= version;
    }

    virtual std::optional<std::string> mainBundleIdentifier() = 0;
    // An Info value of the main bundle, such as "CFBundleName".
    virtual std::optional<std::string> mainBundleInfoValue(std::string_view key) = 0;
    virtual std::string mainBundlePath() = 0;
    virtual std::string executablePath() = 0;

    virtual std::int32_t processIdentifier() = 0;
    virtual std::string processName() = 0;
    virtual std::vector<std::string> arguments() = 0;

    virtual std::vector<std::string> preferredLocalizations() = 0;
    // Time since the system started, on the monotonic clock.
    virtual Duration systemUptime() = 0;
};

}  // namespace quorvane::platform
