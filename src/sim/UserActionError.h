#pragma once

// What the simulated user cannot do, and why: what() names what is missing.

#include <stdexcept>

namespace quorvane::sim {

class UserActionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace quorvane::sim
