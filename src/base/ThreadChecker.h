#pragma once

// Remembers the thread that created it; debug builds stop the program when an object that
// belongs to that thread is used from another one.

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace quorvane {

class ThreadChecker {
  public:
    ThreadChecker() : owner_(std::this_thread::get_id()) {}

    bool isCurrent() const { return owner_ == std::this_thread::get_id(); }

    void check([[maybe_unused]] const char* what) const {
#ifndef NDEBUG
        if (!isCurrent()) {
            std::fprintf(stderr, "%s used off its thread\n", what);
            std::abort();
        }
#endif
    }

  private:
    std::thread::id owner_;
};

}  // namespace quorvane
