/*
 * Builds the what() text from domain_ and code_, which must be initialised first.
 */
#include "base/Error.h"

#include <utility>

namespace quorvane {

Error::Error(std::string domain, std::string code)
    : domain_(std::move(domain)), code_(std::move(code)), diagnostic_(domain_ + "." + code_) {}

}  // namespace quorvane
