#pragma once

// Stops the test program when a test does not finish within a generous real time, so that a
// lost wake-up fails at once with a message instead of at the test's timeout.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace quorvane::test {

class HangWatchdog {
  public:
    static constexpr auto limit = std::chrono::seconds(20);

    HangWatchdog()
        : thread_([this] {
              std::unique_lock lock(mutex_);
              if (!dismissedChanged_.wait_for(lock, limit, [this] { return dismissed_; })) {
                  std::fprintf(stderr, "hung: something slept through what should have woken it\n");
                  std::abort();
              }
          }) {}
    HangWatchdog(const HangWatchdog&) = delete;
    HangWatchdog& operator=(const HangWatchdog&) = delete;
    ~HangWatchdog() {
        {
            std::lock_guard lock(mutex_);
            dismissed_ = true;
        }
        dismissedChanged_.notify_all();
        thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable dismissedChanged_;
    bool dismissed_ = false;
    std::thread thread_;
};

}  // namespace quorvane::test
