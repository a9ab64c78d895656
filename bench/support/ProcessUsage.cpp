#include "support/ProcessUsage.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::bench {
namespace {

// utime and stime of /proc/PID/stat, in clock ticks.
double cpuTicks(const std::filesystem::path& stat) {
    std::ifstream in(stat);
    std::string line;
    if (!std::getline(in, line)) {
        throw std::runtime_error("cannot read " + stat.string());
    }
    // The command name, in parentheses, may hold spaces and parentheses itself.
    const std::size_t end = line.rfind(')');
    if (end == std::string::npos) {
        throw std::runtime_error(stat.string() + " is not in the expected form");
    }
    std::istringstream fields(line.substr(end + 1));
    std::vector<std::string> values;
    for (std::string value; fields >> value;) {
        values.push_back(value);
    }
    // After the name: state (field 3) ... utime (14), stime (15).
    if (values.size() < 13) {
        throw std::runtime_error(stat.string() + " is not in the expected form");
    }
    return std::stod(values[11]) + std::stod(values[12]);
}

// The thread's context switches; 0 when it ended before its status was read.
long long switchesOf(const std::filesystem::path& status) {
    std::ifstream in(status);
    long long sum = 0;
    for (std::string line; std::getline(in, line);) {
        for (const std::string_view name :
             {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
            if (line.starts_with(name)) {
                sum += std::stoll(line.substr(name.size()));
            }
        }
    }
    return sum;
}

// The thread's time on a core so far, in seconds; 0 when it ended before it was read.
double runTimeOf(const std::filesystem::path& schedstat) {
    std::ifstream in(schedstat);
    long long nanoseconds = 0;
    return in >> nanoseconds ? static_cast<double>(nanoseconds) / 1e9 : 0;
}

}  // namespace

ProcessUsage ProcessUsage::of(pid_t pid) {
    const std::filesystem::path entry = "/proc/" + std::to_string(pid);
    ProcessUsage usage;
    usage.cpuSeconds = cpuTicks(entry / "stat") / static_cast<double>(::sysconf(_SC_CLK_TCK));
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(entry / "task", error)) {
        usage.contextSwitches += switchesOf(task.path() / "status");
        usage.runSeconds += runTimeOf(task.path() / "schedstat");
        ++usage.threads;
    }
    if (error) {
        throw std::runtime_error("cannot list " + (entry / "task").string() + ": " +
                                 error.message());
    }
    return usage;
}

}  // namespace quorvane::bench
