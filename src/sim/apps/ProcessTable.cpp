/*
 * Reads process facts from /proc and turns its text into typed values, giving nothing when a part
 * is missing or malformed. process() fetches the stat line and leaves its fields to parseStat();
 * startDate() combines the start ticks found there with the boot time. No state is kept between
 * calls, so each answer reflects the moment it was read.
 */
#include "sim/apps/ProcessTable.h"

#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

namespace quorvane::sim {
namespace {

std::optional<std::string> firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) {
        return std::nullopt;
    }
    return line;
}

// Accepts the text only if the number uses all of it: "12" gives 12, while "12a", " 12" and an
// empty text give none, as does a value too large for T.
template <class T>
std::optional<T> wholeNumber(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The machine's start in seconds since 1970 ("btime" of /proc/stat).
std::optional<std::int64_t> bootTime() {
    std::ifstream in("/proc/stat");
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("btime ")) {
            return wholeNumber<std::int64_t>(std::string_view(line).substr(6));
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<KernelProcess> ProcessTable::parseStat(std::string_view line) {
    // "PID (NAME) STATE PPID ..." with the start time the 22nd field.
    const auto open = line.find(" (");
    // Searched from the end because the name may contain the same characters. In "7 (a) b) S 1"
    // the first " (" is at 1 and the last ") " at 7, so the identifier is "7" and the fields start
    // at 9 with "S 1".
    const auto close = line.rfind(") ");
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return std::nullopt;
    }
    KernelProcess process;
    const auto pid = wholeNumber<std::int32_t>(line.substr(0, open));
    if (!pid) {
        return std::nullopt;
    }
    process.pid = *pid;
    std::vector<std::string_view> fields;  // from the state on: field 3 is fields[0]
    std::string_view rest = line.substr(close + 2);
    while (!rest.empty()) {
        const auto space = rest.find(' ');
        fields.push_back(rest.substr(0, space));
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    constexpr std::size_t stateField = 0;
    constexpr std::size_t parentField = 1;
    // Fields are numbered from 1 and the first three up to the state collapse into index 0, so
    // field 22 is index 19 and a line needs at least 20 entries here.
    constexpr std::size_t startField = 22 - 3;
    if (fields.size() <= startField || fields[stateField].size() != 1) {
        return std::nullopt;
    }
    const auto parent = wholeNumber<std::int32_t>(fields[parentField]);
    const auto start = wholeNumber<std::uint64_t>(fields[startField]);
    if (!parent || !start) {
        return std::nullopt;
    }
    process.state = fields[stateField][0];
    process.parent = *parent;
    process.startTicks = *start;
    return process;
}

std::optional<KernelProcess> ProcessTable::process(std::int32_t pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    const auto line = firstLine("/proc/" + std::to_string(pid) + "/stat");
    if (!line) {
        return std::nullopt;
    }
    auto parsed = parseStat(*line);
    // The line must name the process that was asked for, or it is not used.
    if (!parsed || parsed->pid != pid) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<std::string> ProcessTable::executable(std::int32_t pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    std::error_code error;
    // The overload with an error code reports a vanished process or a denied link without
    // throwing.
    auto path = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    if (error || path.empty()) {
        return std::nullopt;
    }
    return path.string();
}

std::optional<double> ProcessTable::startDate(const KernelProcess& process) {
    const auto boot = bootTime();
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (!boot || ticksPerSecond <= 0) {
        return std::nullopt;
    }
    // With a boot time of 1000, 250 start ticks and 100 ticks per second this gives 1002.5.
    // Dividing as double keeps the fraction of a second.
    return static_cast<double>(*boot) +
           static_cast<double>(process.startTicks) / static_cast<double>(ticksPerSecond);
}

}  // namespace quorvane::sim
