#include "support/ProcessUsage.h"

#include <unistd.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::bench {
namespace {

// The fields of /proc/PID/stat after the command name, from the state (field 3) on.
std::vector<std::string> statFields(const std::filesystem::path& stat) {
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
    // After the name: state (field 3), ppid (4) ... utime (14), stime (15).
    if (values.size() < 13) {
        throw std::runtime_error(stat.string() + " is not in the expected form");
    }
    return values;
}

double cpuTicks(const std::filesystem::path& stat) {
    const std::vector<std::string> values = statFields(stat);
    return std::stod(values[11]) + std::stod(values[12]);
}

// The children of the given processes now there, found by their parent in /proc/PID/stat (the
// kernel here keeps no list of children).
std::vector<pid_t> childrenOf(const std::vector<pid_t>& parents) {
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        try {
            const pid_t parent = std::stoi(statFields(entry.path() / "stat")[1]);
            if (std::find(parents.begin(), parents.end(), parent) != parents.end()) {
                children.push_back(std::stoi(name));
            }
        } catch (const std::exception&) {
            // ended while /proc was read
        }
    }
    return children;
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

ProcessUsage ProcessUsage::ofTree(pid_t pid) {
    ProcessUsage usage = of(pid);
    for (std::vector<pid_t> level = childrenOf({pid}); !level.empty(); level = childrenOf(level)) {
        for (const pid_t child : level) {
            try {
                const ProcessUsage part = of(child);
                usage.cpuSeconds += part.cpuSeconds;
                usage.runSeconds += part.runSeconds;
                usage.contextSwitches += part.contextSwitches;
                usage.threads += part.threads;
                ++usage.processes;
            } catch (const std::runtime_error&) {
                // ended between the listing and the reading
            }
        }
    }
    return usage;
}

}  // namespace quorvane::bench
