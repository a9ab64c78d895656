/*
 * Keeps the error number of a failure and looks up the system's text only when asked.
 */
#include "platform/Processes.h"

#include <system_error>

namespace quorvane::platform {

ProcessError::ProcessError(int number)
    : Error(errorDomain, std::to_string(number)), number_(number) {}

std::string ProcessError::localizedDescription(const StringTable&) const {
    return std::generic_category().message(number_);
}

}  // namespace quorvane::platform
