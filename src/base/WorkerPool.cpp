#include "base/WorkerPool.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace quorvane {

WorkerPool::WorkerPool(RunLoop& loop, std::size_t threadCount, std::string name)
    : loop_(loop), name_(std::move(name)) {
    threads_.reserve(threadCount);
    for (std::size_t i = 0; i < threadCount; ++i) {
        threads_.emplace_back([this] { workerLoop(); });
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Dropped jobs stop counting as outstanding work.
        const std::size_t running = outstanding_ - jobs_.size();
        const std::size_t countedBefore = std::min(outstanding_, threads_.size());
        const std::size_t countedAfter = std::min(running, threads_.size());
        for (std::size_t i = countedAfter; i < countedBefore; ++i) {
            clock().workFinished();
        }
        outstanding_ = running;
        jobs_.clear();
    }
    jobsChanged_.notify_all();
    // Only the loop thread moves virtual time: waiting for the running jobs through the clock
    // lets them sleep to their end instead of waiting forever.
    if (loop_.isLoopThread() &&
        !clock().waitUntil(std::nullopt, [this] { return running_.load() == 0; })) {
        std::fprintf(
            stderr, "worker pool \"%s\" destroyed while its jobs wait for what nothing can bring\n",
            name_.c_str());
        std::abort();
    }
    for (auto& thread : threads_) {
        thread.join();
    }
}

void WorkerPool::submit(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        jobs_.push_back(std::move(job));
        ++outstanding_;
        // A job counts while a thread is there to run it; beyond that it waits its turn.
        if (outstanding_ <= threads_.size()) {
            clock().workStarted();
        }
    }
    jobsChanged_.notify_one();
}

void WorkerPool::workerLoop() {
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            jobsChanged_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
            ++running_;
        }
        {
            const Clock::CountedThread counted(clock());
            std::exception_ptr failure;
            try {
                job();
            } catch (...) {
                failure = std::current_exception();
            }
            job = nullptr;  // Captures die before the work stops counting.
            // Nobody waits for a submitted job: its failure escapes on the loop, as one of posted
            // work would. Posted once the handler is left, so that this thread is done with the
            // exception before the loop takes it.
            if (failure) {
                loop_.post([failure = std::move(failure)] { std::rethrow_exception(failure); });
            }
        }
        std::lock_guard lock(mutex_);
        --running_;
        // The thread's count passes on to the next queued job when there is one.
        if (outstanding_-- <= threads_.size()) {
            clock().workFinished();
        }
    }
}

}  // namespace quorvane
