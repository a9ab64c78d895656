#include "cli/ProcessModes.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "sim/apps/SimulatedProcess.h"

namespace quorvane::cli {

std::optional<int> runProcessMode(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    if (sim::SimulatedProcess::isRequested(arguments)) {
        return sim::SimulatedProcess::run(arguments);
    }
    return std::nullopt;
}

}  // namespace quorvane::cli
