// The watcher's command line from any bytes (NUL-separated arguments after the program's path):
// it is refused or read, never a crash, and what it accepts is what the owner could have sent.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "visibility/WatcherArguments.h"

using quorvane::WatcherArguments;
using quorvane::WatcherRefusal;

namespace {

// Fixed identifiers passed to parse as the parent's and the process's own, so that what it accepts
// can be compared with known numbers.
constexpr std::int32_t parent = 400;
constexpr std::int32_t self = 4242;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// A launch time the owner writes is read back exactly.
void checkRoundTrip(double time) {
    const auto back = WatcherArguments::parseLaunchTime(WatcherArguments::formatLaunchTime(time));
    // The bits are compared because == takes 0.0 and -0.0 for equal and would hide a lost sign.
    require(back && std::bit_cast<std::uint64_t>(*back) == std::bit_cast<std::uint64_t>(time));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> arguments{"/usr/bin/quorvane"};
    std::size_t start = 0;
    // With <= the piece after the last NUL counts even when it is empty: an "a" followed by one
    // NUL gives "a" and "", and empty input gives one empty argument.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\0', start), text.size());
        arguments.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    for (const std::string_view argument : arguments) {
        if (const auto pid = WatcherArguments::parseProcessIdentifier(argument)) {
            // A number read from text cannot need more digits than the text had; leading zeros
            // still pass.
            require(std::to_string(*pid).size() <= argument.size());
        }
        if (const auto time = WatcherArguments::parseLaunchTime(argument)) {
            require(std::isfinite(*time));
            checkRoundTrip(*time);
        }
    }
    const auto parsed = WatcherArguments::parse(arguments, parent, self);
    if (const auto* accepted = std::get_if<WatcherArguments>(&parsed)) {
        require(WatcherArguments::isRequested(arguments));
        // The path, the flag and three values make five, so only input with exactly three NULs can
        // be accepted.
        require(arguments.size() == 5 && arguments[1] == "--watch-owned-settings");
        require(accepted->owner == parent);
        require(accepted->settings >= 2 && accepted->settings != parent &&
                accepted->settings != self);
        require(std::isfinite(accepted->launchTime));
        checkRoundTrip(accepted->launchTime);
    } else {
        const WatcherRefusal refusal = std::get<WatcherRefusal>(parsed);
        // Other refusals are not expected from parsing alone, and each must give a nonzero exit
        // status.
        require(refusal == WatcherRefusal::arguments || refusal == WatcherRefusal::parent);
        require(quorvane::exitStatus(refusal) != 0);
    }
    return 0;
}
